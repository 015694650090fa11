// The reader's shared core: the elements every part uses, the book's facts
// read once from its markup, the engine handle, small helpers, and the
// lists through which each part joins the start, the refresh after a turn
// and the keyboard without the others naming it.

var body = document.body;
var stage = document.querySelector('.stage');
var zoomFrame = document.getElementById('zoom');
var bookEl = document.getElementById('book');

var pageEls = childrenWithClass(bookEl, 'page');
var SHEET_COUNT = pageEls.length;
var LAST = SHEET_COUNT - 1;
var HAS_BACK = SHEET_COUNT > 2 && SHEET_COUNT % 2 === 0;
var CONTENT_PAGES = SHEET_COUNT - 1 - (HAS_BACK ? 1 : 0);

// The page-turn engine, once it runs.
var flip = null;

// A right-to-left book (direction.js) is the engine's left-to-right book
// seen in a mirror; the parts that take a side from the screen ask this.
var RIGHT_TO_LEFT = false;

var startSteps = [];
var refreshSteps = [];
var keySteps = [];

// Runs `step()` once the engine is running, in the order the parts joined.
function whenStarted(step) {
  startSteps.push(step);
}

// Runs `step(shown)` after the controls follow a turn, a resize or a start.
function whenRefreshed(step) {
  refreshSteps.push(step);
}

// Offers every key to `step(event)` before the page turns take it; a step
// that returns true has taken the key.
function whenKey(step) {
  keySteps.push(step);
}

function runSteps(steps, value) {
  for (var i = 0; i < steps.length; i++) steps[i](value);
}

function now() {
  return window.performance && performance.now ? performance.now() : Date.now();
}

function childrenWithClass(parent, name) {
  var found = [];
  var kids = parent ? parent.children : [];
  for (var i = 0; i < kids.length; i++) {
    if (kids[i].classList.contains(name)) found.push(kids[i]);
  }
  return found;
}

function setClass(el, name, on) {
  if (on) el.classList.add(name);
  else el.classList.remove(name);
}

function distance(ax, ay, bx, by) {
  var dx = ax - bx;
  var dy = ay - by;
  return Math.sqrt(dx * dx + dy * dy);
}

function clamp(value, low, high) {
  return Math.min(high, Math.max(low, value));
}

function isFramed() {
  return Boolean(window.parent) && window.parent !== window;
}
