// Layout: the largest book that fits the stage, and the engine steered into
// single pages or spreads to match; refitted once a resize has settled.

var BASE_WIDTH = 1000;
var SHORT_SCREEN_PX = 480;
var SPREAD_FACTOR = 1.7;
var MIN_AREA_PX = 240;
var RESIZE_SETTLE_MS = 120;
var FALLBACK_RATIO = 1 / 1.414;

var PAGE_RATIO = readRatio();
var BASE_HEIGHT = Math.round(BASE_WIDTH / PAGE_RATIO);

var resizeTimer = null;

function readRatio() {
  var ratio = parseFloat(bookEl ? bookEl.getAttribute('data-ratio') : '');
  // The engine refuses a zero or endless page height, so anything but a
  // finite positive ratio falls back to the A-series page shape.
  return isFinite(ratio) && ratio > 0 ? ratio : FALLBACK_RATIO;
}

function layout() {
  var style = window.getComputedStyle(stage);
  var availW = Math.max(MIN_AREA_PX, stage.clientWidth -
    (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0));
  var availH = Math.max(MIN_AREA_PX, stage.clientHeight -
    (parseFloat(style.paddingTop) || 0) - (parseFloat(style.paddingBottom) || 0));
  // A spread only when two pages fit well side by side, and never on a
  // short screen where each half would be too small to read.
  var portrait = SHEET_COUNT < 2 || availW / availH < PAGE_RATIO * SPREAD_FACTOR ||
    availH < SHORT_SCREEN_PX;
  var pageW = portrait ? Math.min(availW, availH * PAGE_RATIO)
    : Math.min(availW / 2, availH * PAGE_RATIO);
  var pageH = pageW / PAGE_RATIO;
  var blockW = portrait ? pageW : pageW * 2;
  bookEl.style.width = Math.floor(blockW) + 'px';
  bookEl.style.height = Math.floor(pageH) + 'px';
  return { portrait: portrait, pageW: pageW, pageH: pageH, blockW: blockW };
}

// The engine shows single pages exactly when its element is narrower than
// twice minWidth, so minWidth is the lever that picks the mode.
function applyMode(engine, box) {
  var settings = engine.getSettings();
  settings.minWidth = box.portrait ? box.blockW : box.blockW / 2 - 1;
  settings.minHeight = 1;
  settings.maxWidth = Math.max(BASE_WIDTH, box.pageW);
  settings.maxHeight = Math.max(BASE_HEIGHT, box.pageH);
  // The engine copies its minimum sizes onto the element when it builds its
  // view; left there they would stop the book from shrinking on a resize.
  bookEl.style.minWidth = '0px';
  bookEl.style.minHeight = '0px';
}

// Mobile toolbars slide in and out in small steps; refit once they settle.
function scheduleRefit() {
  if (resizeTimer !== null) clearTimeout(resizeTimer);
  resizeTimer = setTimeout(function () {
    resizeTimer = null;
    resetZoom(false);
    applyMode(flip, layout());
    flip.update();
    refresh();
  }, RESIZE_SETTLE_MS);
}

whenStarted(function () {
  window.addEventListener('resize', scheduleRefit);
  window.addEventListener('orientationchange', scheduleRefit);
});
