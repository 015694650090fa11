// Start: once the opening pages are decoded, the engine is built on the
// book, opened at the page the address names, and every part joins in.
// This part comes last: it opens the book once every part has joined.

var SHADOW_OPACITY = 0.5;

function engineSettings() {
  return {
    width: BASE_WIDTH,
    height: BASE_HEIGHT,
    size: 'stretch',
    minWidth: 1,
    minHeight: 1,
    maxWidth: BASE_WIDTH,
    maxHeight: BASE_HEIGHT,
    autoSize: false,
    showCover: true,
    usePortrait: true,
    maxShadowOpacity: SHADOW_OPACITY,
    flippingTime: FLIPPING_TIME_MS,
    // The reader's pointer handling drives the engine instead.
    useMouseEvents: false,
    showPageCorners: true
  };
}

function start() {
  try {
    var box = layout();
    flip = new St.PageFlip(bookEl, engineSettings());
    applyMode(flip, box);
    applyMotion();
    flip.loadFromHTML(pageEls);
    if (OPENING_PAGE > 0) flip.turnToPage(OPENING_PAGE);
  } catch (error) {
    // The safety reveal still lifts the load screen.
    flip = null;
    if (window.console) console.error('The flipbook could not start:', error);
    return;
  }

  flip.on('init', function () { refresh(); reveal(); });
  flip.on('flip', refresh);
  flip.on('changeOrientation', refresh);
  runSteps(startSteps);
}

openBook();
