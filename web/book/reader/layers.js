// Text and link layers over the pictures of pages made from PDFs: sized in
// fractions of the page so that they follow every layout and zoom, placed
// over a letterboxed picture, and each run of text stretched to the width
// it has in the picture.

// The font the runs are measured in (the stylesheet sets the same), and how
// many pages either side of those on screen are made ready, so that a page
// being turned into view is aligned already.
var TEXT_FONT = 'sans-serif';
var FIT_REACH = 2;

var HAS_LAYERS = bookEl ? bookEl.querySelector('.page__text, .page__links') !== null : false;

var fitStates = [];
var measureContext = null;
var fontPx = 0;

// The book's font size is one page's height, so the layers size their
// text in fractions of the page and follow every layout; the zoom scales
// them with the pages.
function sizeLayers() {
  var height = flip.getBoundsRect().height;
  if (!(height > 0) || height === fontPx) return;
  fontPx = height;
  bookEl.style.fontSize = height + 'px';
}

function fitAround(first, last) {
  for (var i = Math.max(0, first - FIT_REACH); i <= Math.min(LAST, last + FIT_REACH); i++) fitPage(i);
}

// Places page `index`'s layers over its picture, which a page of another
// shape than the book's shows letterboxed, and stretches each run of text
// to the width it has in the picture, so that selections and find
// highlights lie over the words. Done once per page, when it is first
// near the pages on screen, since it needs the picture's own size.
function fitPage(index) {
  if (fitStates[index]) return;
  var pageEl = pageEls[index];
  var layers = childrenWithClass(pageEl, 'page__text').concat(childrenWithClass(pageEl, 'page__links'));
  var img = pageEl.getElementsByTagName('img')[0];
  if (!layers.length || !img) {
    fitStates[index] = 'done';
    return;
  }
  if (!img.naturalWidth || !img.naturalHeight) {
    // A picture that failed keeps its layers on the whole page.
    if (img.complete) { fitStates[index] = 'done'; return; }
    fitStates[index] = 'waiting';
    img.addEventListener('load', function () {
      fitStates[index] = null;
      fitPage(index);
    });
    return;
  }
  fitStates[index] = 'done';
  var imageRatio = img.naturalWidth / img.naturalHeight;
  var w = Math.min(1, imageRatio / PAGE_RATIO);
  var h = Math.min(1, PAGE_RATIO / imageRatio);
  for (var i = 0; i < layers.length; i++) {
    var style = layers[i].style;
    style.left = (1 - w) * 50 + '%';
    style.top = (1 - h) * 50 + '%';
    style.width = w * 100 + '%';
    style.height = h * 100 + '%';
    style.fontSize = h + 'em';
  }
  var text = childrenWithClass(pageEl, 'page__text')[0];
  if (text) stretchRuns(text, imageRatio);
}

function stretchRuns(layer, imageRatio) {
  var runs = layer.children;
  for (var i = 0; i < runs.length; i++) {
    var run = runs[i];
    var width = parseFloat(run.getAttribute('data-w'));
    var size = parseFloat(run.style.fontSize);
    var natural = emWidth(run.textContent.replace(/\s+$/, ''));
    if (width > 0 && size > 0 && natural > 0) {
      run.style.transform = 'scaleX(' + (width * imageRatio / (size * natural)) + ')';
    }
  }
}

// The width of `text` in ems of the layers' font.
function emWidth(text) {
  if (!measureContext) {
    var canvas = document.createElement('canvas');
    measureContext = canvas.getContext ? canvas.getContext('2d') : null;
    if (!measureContext) return 0;
    measureContext.font = '100px ' + TEXT_FONT;
  }
  return measureContext.measureText(text).width / 100;
}

if (HAS_LAYERS) {
  whenRefreshed(function (shown) {
    sizeLayers();
    fitAround(shown.first, shown.last);
  });
}
