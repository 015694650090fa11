// Layers over the pictures of pages made from PDFs (link hotspots, and the
// text of a book that carries it): sized in fractions of the page so that
// they follow every layout and zoom, and placed over a letterboxed picture
// once a page comes near the pages on screen.

// How many pages either side of those on screen are made ready, so that a
// page being turned into view is in place already.
var NEAR_REACH = 2;

var HAS_LAYERS = bookEl ? bookEl.querySelector('.page__links') !== null ||
  document.getElementById('book-text') !== null : false;

// Per page: null until first near, 'waiting' for its picture, or the
// picture's box in the page in fractions of it.
var pictureBoxes = [];
var nearSteps = [];
var fontPx = 0;

// Runs `step(near)` whenever a page is near the pages on screen: `near.index`
// is the page, `near.box` its picture's box ({ left, top, width, height } in
// fractions of the page, and `ratio`, the picture's own).
function whenNear(step) {
  nearSteps.push(step);
}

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
  for (var i = Math.max(0, first - NEAR_REACH); i <= Math.min(LAST, last + NEAR_REACH); i++) nearPage(i);
}

function nearPage(index) {
  var box = pictureBox(index);
  if (box) runSteps(nearSteps, { index: index, box: box });
}

// Where page `index`'s picture lies in the page: a page of another shape
// than the book's shows it letterboxed. Known once the picture is, and its
// link layer is placed then; null until.
function pictureBox(index) {
  var box = pictureBoxes[index];
  if (box && box !== 'waiting') return box;
  if (box === 'waiting') return null;
  var pageEl = pageEls[index];
  var img = pageEl.getElementsByTagName('img')[0];
  if (img && !(img.naturalWidth && img.naturalHeight) && !img.complete) {
    pictureBoxes[index] = 'waiting';
    var settled = function () {
      pictureBoxes[index] = null;
      nearPage(index);
    };
    img.addEventListener('load', settled);
    img.addEventListener('error', settled);
    return null;
  }
  // A picture that failed keeps its layers on the whole page.
  var imageRatio = img && img.naturalWidth && img.naturalHeight ? img.naturalWidth / img.naturalHeight : PAGE_RATIO;
  var w = Math.min(1, imageRatio / PAGE_RATIO);
  var h = Math.min(1, PAGE_RATIO / imageRatio);
  box = { left: (1 - w) / 2, top: (1 - h) / 2, width: w, height: h, ratio: imageRatio };
  pictureBoxes[index] = box;
  var links = childrenWithClass(pageEl, 'page__links');
  for (var i = 0; i < links.length; i++) placeLayer(links[i], box);
  return box;
}

// A layer's font size is its picture's height, so that its contents are
// sized in fractions of the picture.
function placeLayer(layer, box) {
  var style = layer.style;
  style.left = box.left * 100 + '%';
  style.top = box.top * 100 + '%';
  style.width = box.width * 100 + '%';
  style.height = box.height * 100 + '%';
  style.fontSize = box.height + 'em';
}

if (HAS_LAYERS) {
  whenRefreshed(function (shown) {
    sizeLayers();
    fitAround(shown.first, shown.last);
  });
}
