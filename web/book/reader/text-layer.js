// The text layer of a book that carries text: each page's words, from the
// book's text data, lie transparent over its picture, to be found,
// selected, copied and read aloud. A page's layer is built only once the
// page is near those on screen, and dropped again once it is far; it is
// built after the book is shown, a slice a frame, so that neither the
// opening nor a turn waits for words, however many. The words come in
// chunks that the browser lays out each on its own, so that a frame lays
// out only the chunk it adds. Each run is stretched to its printed width
// and set on its printed baseline; the font is measured once, not once per
// run. The text is someone else's: it is only ever set as text.

// The font the runs are shown in.
var TEXT_FONT = 'sans-serif';
var MEASURE_PX = 100;
// A layer stays while its page is at most this many pages from those on screen.
var KEEP_REACH = 6;
// A frame's slice of building takes at most this long, in milliseconds,
// and adds at most a chunk of runs.
var SLICE_MS = 8;
var CHUNK_RUNS = 500;
// Each word takes presses this far either side of it, in ems, so that a
// drag that ends just past a word still selects up to it (WebKit selects
// nothing when a drag ends where there is no text).
var HIT_SLACK_EM = 0.3;

// Letters that keep one width wherever they stand: a run of them is as
// wide as its letters, each measured once. Text whose letters join or
// combine (Arabic, Indic, combining marks, emoji) is measured whole.
var SIMPLE_TEXT = /^[\u0020-\u007e\u00a0-\u02ff\u0370-\u04ff\u2010-\u2027\u2030-\u205e\u20a0-\u20bf]*$/;

var textBlock = document.getElementById('book-text');
var pageTexts = null;
var textLayers = [];
var buildTimer = null;
var letterWidths = {};
var wholeWidths = {};
var measureContext = null;
var baselineEm = 0;
var builtSteps = [];

// Runs `step(index)` each time page `index`'s layer is complete.
function whenTextBuilt(step) {
  builtSteps.push(step);
}

// Page `index`'s runs, `[x, y, w, h, text]` in fractions of its picture,
// or null when it has no text.
function pageTextRuns(index) {
  if (!pageTexts) {
    try {
      pageTexts = JSON.parse(textBlock.textContent);
    } catch (error) {
      pageTexts = [];
      if (window.console) console.error('The book\'s text could not be read:', error);
    }
  }
  return pageTexts[index] || null;
}

// Page `near.index` is to have a layer; the slices build it.
function wantTextLayer(near) {
  if (textLayers[near.index]) return;
  textLayers[near.index] = { el: null, chunk: null, next: 0, box: near.box };
  scheduleBuild();
}

// The first slice waits until the load screen has gone: the book is shown
// first, its words follow.
function scheduleBuild() {
  if (buildTimer !== null) return;
  var shownIn = body.classList.contains('is-ready') ? 0 : Math.max(0, LOADER_MIN_MS - (now() - loaderStart));
  buildTimer = setTimeout(function () {
    if (window.requestAnimationFrame) requestAnimationFrame(buildSlice);
    else buildSlice();
  }, shownIn);
}

// Adds at most a chunk's worth of runs, for at most SLICE_MS, the pages on
// screen first.
function buildSlice() {
  buildTimer = null;
  var end = now() + SLICE_MS;
  var left = CHUNK_RUNS;
  for (var index = nextToBuild(); index >= 0 && left > 0 && now() < end; index = nextToBuild()) {
    left -= buildRuns(index, Math.min(left, 50));
  }
  if (nextToBuild() >= 0) scheduleBuild();
}

function nextToBuild() {
  var shown = shownPages();
  var best = -1;
  for (var i = 0; i < textLayers.length; i++) {
    if (textLayers[i] && textLayers[i].next !== null && (best < 0 || pagesAway(i, shown) < pagesAway(best, shown))) best = i;
  }
  return best;
}

function pagesAway(index, shown) {
  return index < shown.first ? shown.first - index : Math.max(0, index - shown.last);
}

// Adds up to `count` more runs to page `index`'s layer; a chunk joins the
// layer once full. Returns how many were added.
function buildRuns(index, count) {
  var layer = textLayers[index];
  var runs = pageTextRuns(index) || [];
  var added = 0;
  if (!runs.length) layer.next = null;
  while (layer.next !== null && added < count) {
    if (!layer.el) layer.el = newTextLayer(index, layer.box);
    if (!layer.chunk) layer.chunk = newChunk();
    layer.chunk.appendChild(runElement(runs[layer.next], layer.box.ratio));
    added += 1;
    layer.next = layer.next + 1 < runs.length ? layer.next + 1 : null;
    if (layer.next === null || layer.chunk.childNodes.length === CHUNK_RUNS) {
      layer.el.appendChild(layer.chunk);
      layer.chunk = null;
    }
    if (layer.next === null) {
      layer.el.removeAttribute('aria-busy');
      runSteps(builtSteps, index);
    }
  }
  return added;
}

// Busy until complete, so that assistive technology waits for its words.
function newTextLayer(index, box) {
  var layer = document.createElement('div');
  layer.className = 'page__text';
  layer.setAttribute('role', 'group');
  layer.setAttribute('aria-busy', 'true');
  var img = pageEls[index].getElementsByTagName('img')[0];
  layer.setAttribute('aria-label', img ? img.getAttribute('alt') : '');
  placeLayer(layer, box);
  pageEls[index].appendChild(layer);
  return layer;
}

function newChunk() {
  var chunk = document.createElement('div');
  chunk.className = 'page__words';
  return chunk;
}

// Page `index`'s layer, complete, or null when the page is not near yet or
// has no text.
function completeTextLayer(index) {
  if (!textLayers[index]) return null;
  buildRuns(index, Infinity);
  return textLayers[index].el;
}

// The runs of a layer, in order.
function layerRuns(layer) {
  return layer.getElementsByTagName('span');
}

// One run: its top is set so that its baseline is the printed one (the run's
// box ends at the baseline), and it is spread to its printed width: plain
// letters by the space between them (a transform would cost every word a
// layer of its own to paint), joined or single letters by a stretch.
function runElement(run, imageRatio) {
  var span = document.createElement('span');
  var text = run[4];
  var size = run[3];
  span.textContent = text;
  var style = 'left:' + run[0] * 100 + '%;top:' + (run[1] + size * (1 - fontBaseline())) * 100 +
    '%;font-size:' + size + 'em;padding:0 ' + HIT_SLACK_EM + 'em;margin-left:';
  var shown = text.replace(/\s+$/, '');
  var natural = textWidth(shown);
  var wanted = run[2] * imageRatio / size;
  if (!(natural > 0 && wanted > 0)) {
    style += -HIT_SLACK_EM + 'em';
  } else if (shown.length > 1 && SIMPLE_TEXT.test(shown)) {
    style += -HIT_SLACK_EM + 'em;letter-spacing:' + (wanted - natural) / (shown.length - 1) + 'em';
  } else {
    style += -HIT_SLACK_EM * wanted / natural + 'em;transform:scaleX(' + wanted / natural + ')';
  }
  span.style.cssText = style;
  return span;
}

// The width of `text` in ems of the layers' font.
function textWidth(text) {
  if (!SIMPLE_TEXT.test(text)) {
    if (!(text in wholeWidths)) wholeWidths[text] = measure(text);
    return wholeWidths[text];
  }
  var width = 0;
  for (var i = 0; i < text.length; i++) {
    var letter = text.charAt(i);
    var known = letterWidths[letter];
    if (known === undefined) known = letterWidths[letter] = measure(letter);
    width += known;
  }
  return width;
}

function measure(text) {
  if (!measureContext) {
    var canvas = document.createElement('canvas');
    measureContext = canvas.getContext ? canvas.getContext('2d') : null;
    if (!measureContext) return 0;
    measureContext.font = MEASURE_PX + 'px ' + TEXT_FONT;
  }
  return measureContext.measureText(text).width / MEASURE_PX;
}

// Where the font's baseline lies in a line as tall as the font size, in
// ems from its top: found once, from an empty box set on a line of text.
function fontBaseline() {
  if (baselineEm > 0) return baselineEm;
  var line = document.createElement('div');
  line.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;white-space:pre;font:' +
    MEASURE_PX + 'px/1 ' + TEXT_FONT;
  var mark = document.createElement('span');
  mark.style.cssText = 'display:inline-block;width:0;height:0';
  line.appendChild(document.createTextNode('Hx'));
  line.appendChild(mark);
  body.appendChild(line);
  var found = mark.offsetTop / MEASURE_PX;
  body.removeChild(line);
  // A browser that lays nothing out keeps the common sans-serif value.
  baselineEm = found > 0 && found < 1 ? found : 0.85;
  return baselineEm;
}

// Layers far from the pages on screen go, so that a long read keeps only a
// few pages of words.
function dropFarLayers(shown) {
  for (var i = 0; i < textLayers.length; i++) {
    if (textLayers[i] && pagesAway(i, shown) > KEEP_REACH) {
      if (textLayers[i].el) textLayers[i].el.parentNode.removeChild(textLayers[i].el);
      textLayers[i] = null;
    }
  }
}

if (textBlock) {
  whenNear(wantTextLayer);
  whenRefreshed(dropFarLayers);
}
