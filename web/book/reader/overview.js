// The page overview: a button in the controls opens a grid of every page as
// a small picture, with the spread on screen marked and focused. A click, or
// the arrows and Enter, turn there; Escape or the close button close it, and
// the focus goes back to the button. The grid waits in a template until it
// first opens, so carrying it costs the book's opening nothing, and is kept
// from then on.

var overviewButton = document.getElementById('overview');
var overviewPanel = document.getElementById('overview-panel');
var overviewGrid = document.getElementById('overview-grid');
var overviewTemplate = document.getElementById('overview-pages');
var overviewCloseButton = document.getElementById('overview-close');

var overviewTiles = null;
var overviewMarked = [];
var overviewFocused = 0;

function overviewOpen() {
  return !overviewPanel.hidden;
}

function buildOverview() {
  // A browser without templates shows their content as plain children.
  overviewGrid.appendChild(overviewTemplate.content || moveChildren(overviewTemplate));
  overviewTiles = Array.prototype.slice.call(overviewGrid.getElementsByTagName('button'));
  overviewGrid.style.setProperty('--page-ratio', String(PAGE_RATIO));
}

function moveChildren(from) {
  var fragment = document.createDocumentFragment();
  while (from.firstChild) fragment.appendChild(from.firstChild);
  return fragment;
}

function markOverview(shown) {
  for (var i = 0; i < overviewMarked.length; i++) {
    overviewMarked[i].classList.remove('is-current');
    overviewMarked[i].removeAttribute('aria-current');
  }
  overviewMarked = overviewTiles.slice(shown.first, shown.last + 1);
  for (var j = 0; j < overviewMarked.length; j++) {
    overviewMarked[j].classList.add('is-current');
    overviewMarked[j].setAttribute('aria-current', 'true');
  }
}

// One tile at a time is in the tab order: the arrows move among them.
function focusTile(index) {
  overviewTiles[overviewFocused].tabIndex = -1;
  overviewFocused = clamp(index, 0, overviewTiles.length - 1);
  var tile = overviewTiles[overviewFocused];
  tile.tabIndex = 0;
  tile.focus();
}

function setBehindInert(inert) {
  stage.inert = inert;
  if (overviewButton.parentNode) overviewButton.parentNode.inert = inert;
}

function openOverview() {
  if (!overviewTiles) buildOverview();
  if (!overviewTiles.length) return;
  var shown = shownPages();
  markOverview(shown);
  setBehindInert(true);
  overviewPanel.hidden = false;
  overviewButton.setAttribute('aria-expanded', 'true');
  focusTile(shown.first);
}

function closeOverview() {
  setBehindInert(false);
  overviewPanel.hidden = true;
  overviewButton.setAttribute('aria-expanded', 'false');
  overviewButton.focus();
}

function onOverviewClick(event) {
  var node = event.target;
  while (node && node !== overviewGrid && !node.classList.contains('overview__page')) node = node.parentNode;
  if (!node || node === overviewGrid) return;
  closeOverview();
  goTo(Number(node.getAttribute('data-index')));
}

// How many tiles a row of the grid holds, as it is laid out now.
function overviewColumns() {
  var top = overviewTiles[0].offsetTop;
  var columns = 1;
  while (columns < overviewTiles.length && overviewTiles[columns].offsetTop === top) columns += 1;
  return columns;
}

function overviewRows() {
  var tile = overviewTiles[0].offsetHeight;
  return tile > 0 ? Math.max(1, Math.floor(overviewGrid.clientHeight / tile)) : 1;
}

// The tile a key moves to (past either end: the end), or null for a key
// that moves nowhere.
function overviewTarget(key) {
  var at = overviewFocused;
  if (key === 'ArrowRight' || key === 'Right') return at + 1;
  if (key === 'ArrowLeft' || key === 'Left') return at - 1;
  if (key === 'ArrowDown' || key === 'Down') return at + overviewColumns();
  if (key === 'ArrowUp' || key === 'Up') return at - overviewColumns();
  if (key === 'PageDown') return at + overviewColumns() * overviewRows();
  if (key === 'PageUp') return at - overviewColumns() * overviewRows();
  if (key === 'Home') return 0;
  if (key === 'End') return overviewTiles.length - 1;
  return null;
}

// While the overview is open every key is its own: Enter and Space press
// the focused tile as on any button, Tab stays between the tiles and the
// close button, and nothing turns the book behind.
function onOverviewKey(event) {
  if (!overviewOpen()) return false;
  var key = event.key;
  if (key === 'Escape' || key === 'Esc') {
    event.preventDefault();
    closeOverview();
  } else if (key === 'Tab') {
    event.preventDefault();
    if (document.activeElement === overviewCloseButton) focusTile(overviewFocused);
    else overviewCloseButton.focus();
  } else if (event.target !== overviewCloseButton && !event.ctrlKey && !event.altKey && !event.metaKey) {
    var target = overviewTarget(key);
    if (target !== null) {
      event.preventDefault();
      focusTile(target);
    }
  }
  return true;
}

function bindOverview() {
  overviewButton.addEventListener('click', function () {
    if (overviewOpen()) closeOverview();
    else openOverview();
  });
  overviewCloseButton.addEventListener('click', closeOverview);
  overviewGrid.addEventListener('click', onOverviewClick);
}

if (overviewButton && overviewPanel && overviewGrid && overviewTemplate && overviewCloseButton) {
  whenStarted(bindOverview);
  whenKey(onOverviewKey);
}
