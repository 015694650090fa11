// The contents list of a book made from PDFs with an outline: a button in
// the controls opens it on the entry of the page on screen; the arrows,
// Home and End move through it, Escape or a press elsewhere closes it.
// A long list is drawn only where it is seen: its entries come in chunks,
// and a chunk's entries join the page only when it scrolls near the view,
// so that thousands of entries open without a pause in every engine.

// The height a chunk's entries are taken to have before they are drawn.
var ENTRY_PX = 36;

var contentsButton = document.getElementById('contents');
var contentsPanel = document.getElementById('contents-list');

// Every entry in order, and per chunk its element and, while not drawn,
// its entries kept aside.
var contentsLinks = [];
var contentsChunks = [];
var chunkOfEntry = [];
var drawPending = false;
var contentsHandle = null;

function contentsOpen() {
  return panelOpen(contentsHandle);
}

// Takes every chunk's entries aside, leaving the chunk as tall as they
// would be. The list is hidden meanwhile, so nothing is laid out.
function setAsideChunks() {
  var chunks = contentsPanel.getElementsByClassName('contents__chunk');
  for (var c = 0; c < chunks.length; c++) {
    var links = chunks[c].getElementsByTagName('a');
    for (var i = 0; i < links.length; i++) {
      contentsLinks.push(links[i]);
      chunkOfEntry.push(c);
    }
    var aside = document.createDocumentFragment();
    while (chunks[c].firstChild) aside.appendChild(chunks[c].firstChild);
    chunks[c].style.height = links.length * ENTRY_PX + 'px';
    contentsChunks.push({ el: chunks[c], aside: aside });
  }
}

// Draws chunk `c`; when it lies above the view, the view keeps its place
// by the difference between the height it was taken to have and its own.
function drawChunk(c) {
  var chunk = contentsChunks[c];
  if (!chunk || !chunk.aside) return;
  var above = chunk.el.offsetTop < contentsPanel.scrollTop;
  var before = chunk.el.offsetHeight;
  chunk.el.style.height = '';
  chunk.el.appendChild(chunk.aside);
  chunk.aside = null;
  if (above) contentsPanel.scrollTop += chunk.el.offsetHeight - before;
}

// Draws the chunks within a view's height above or below the view.
function drawNearView() {
  drawPending = false;
  if (!contentsOpen()) return;
  var top = contentsPanel.scrollTop - contentsPanel.clientHeight;
  var bottom = contentsPanel.scrollTop + 2 * contentsPanel.clientHeight;
  for (var c = 0; c < contentsChunks.length; c++) {
    var el = contentsChunks[c].el;
    if (contentsChunks[c].aside && el.offsetTop < bottom && el.offsetTop + el.offsetHeight > top) drawChunk(c);
  }
}

function bindContents() {
  setAsideChunks();
  contentsHandle = controlPanel(contentsButton, contentsPanel, { opened: showCurrentEntry, keys: onContentsKey });
  contentsPanel.addEventListener('scroll', function () {
    if (drawPending || !window.requestAnimationFrame) return;
    drawPending = true;
    requestAnimationFrame(drawNearView);
  });
}

// The list opens on the entry of the page on screen: of the entries that
// lead to it or to the nearest page before it, the last; or else on the
// first. An outline need not be in page order.
function showCurrentEntry() {
  var shown = shownPages();
  var current = 0;
  var nearest = -1;
  for (var i = 0; i < contentsLinks.length; i++) {
    var page = addressIndex(contentsLinks[i].getAttribute('href'));
    if (page <= shown.last && page >= nearest) {
      current = i;
      nearest = page;
    }
  }
  if (contentsLinks.length) showEntry(current);
}

// Draws entry `i`'s chunk, focuses the entry, and draws what is near it.
function showEntry(i) {
  drawChunk(chunkOfEntry[i]);
  contentsLinks[i].focus();
  drawNearView();
}

function closeContents(focusButton) {
  closePanel(contentsHandle, focusButton);
}

// Keys in the list: the arrows, Home and End move through it.
function onContentsKey(event) {
  var key = event.key;
  var at = contentsLinks.indexOf(event.target);
  var to = -1;
  if (key === 'ArrowDown' || key === 'Down') to = (at + 1) % contentsLinks.length;
  else if (key === 'ArrowUp' || key === 'Up') to = (at - 1 + contentsLinks.length) % contentsLinks.length;
  else if (key === 'Home') to = 0;
  else if (key === 'End') to = contentsLinks.length - 1;
  if (to >= 0) {
    showEntry(to);
    event.preventDefault();
  }
}

if (contentsButton && contentsPanel) whenStarted(bindContents);
