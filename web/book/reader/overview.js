// The page overview: a button in the controls opens a grid of every page as
// a small picture, with the spread on screen marked and focused. A click, or
// the arrows and Enter, turn there; Escape or the close button close it, and
// the focus goes back to the button. The grid comes built in the book's
// markup, hidden; a picture loads only when its tile comes near view, since
// loading every picture of a long book at once holds up the few on screen.

// How far beyond the grid's visible part pictures are loaded ahead, as a
// share of its height.
var PICTURES_AHEAD = '50%';

var overviewButton = document.getElementById('overview');
var overviewPanel = document.getElementById('overview-panel');
var overviewGrid = document.getElementById('overview-grid');
var overviewCloseButton = document.getElementById('overview-close');

var overviewTiles = null;
var overviewMarked = [];
var overviewFocused = 0;

function overviewOpen() {
  return !overviewPanel.hidden;
}

// Found at the first opening, when the pictures start to follow the view.
function findTiles() {
  if (overviewTiles) return;
  overviewTiles = Array.prototype.slice.call(overviewGrid.getElementsByTagName('button'));
  overviewGrid.style.setProperty('--page-ratio', String(PAGE_RATIO));
  watchPictures(Array.prototype.slice.call(overviewGrid.getElementsByTagName('img')));
}

function showPicture(img) {
  var src = img.getAttribute('data-src');
  if (!src) return;
  img.removeAttribute('data-src');
  img.src = src;
}

function watchPictures(pictures) {
  if (!window.IntersectionObserver) {
    pictures.forEach(showPicture);
    return;
  }
  var watcher = new IntersectionObserver(function (entries) {
    for (var i = 0; i < entries.length; i++) {
      if (!entries[i].isIntersecting) continue;
      showPicture(entries[i].target);
      watcher.unobserve(entries[i].target);
    }
  }, { root: overviewGrid, rootMargin: PICTURES_AHEAD + ' 0px' });
  pictures.forEach(function (img) { watcher.observe(img); });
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
  findTiles();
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
  // A right-to-left book's grid runs from right to left.
  if (key === 'ArrowRight' || key === 'Right') return RIGHT_TO_LEFT ? at - 1 : at + 1;
  if (key === 'ArrowLeft' || key === 'Left') return RIGHT_TO_LEFT ? at + 1 : at - 1;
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

if (overviewButton && overviewPanel && overviewGrid && overviewCloseButton) {
  whenStarted(bindOverview);
  whenKey(onOverviewKey);
}
