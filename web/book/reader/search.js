// Search in a book that carries text. The browser's own find sees only the
// pages on screen, since the engine hides the others; this searches every
// page. A button in the controls, or Ctrl+F, opens a field above them; the
// results list each match with its page, and Enter or a click turns there
// and marks the match on the page. Ctrl+F in the field is the browser's
// again. Case, accents and runs of spaces do not count. The text is
// someone else's: results show it only as text.

var SEARCH_DELAY_MS = 150;
var MAX_RESULTS = 200;
var EXCERPT_CHARS = 36;
var DIACRITICS = /[\u0300-\u036f]/g;
var BLANK = /\s/;

var searchButton = document.getElementById('search');
var searchPanel = document.getElementById('search-panel');
var searchField = document.getElementById('search-field');
var searchStatus = document.getElementById('search-status');
var searchList = document.getElementById('search-results');

// Per page, its text whole (`raw`) and folded for matching (`text`), with
// the place in `raw` of each folded character (`map`), and where each run
// starts in `raw` (`starts`); made on the first search.
var searchPages = null;
var foldedLetters = {};
var searchResults = [];
var searchTotal = 0;
var searchedFor = '';
var currentResult = -1;
var searchTimer = null;
// The match marked on its page: { page, start, end } in the page's text.
var searchMark = null;
var markedSpans = [];
var searchHandle = null;

function searchOpen() {
  return panelOpen(searchHandle);
}

function foldLetter(letter) {
  var folded = foldedLetters[letter];
  if (folded === undefined) {
    folded = letter.normalize ? letter.normalize('NFD').replace(DIACRITICS, '') : letter;
    folded = foldedLetters[letter] = folded.toLowerCase();
  }
  return folded;
}

// `raw` folded, with each folded character's place in `raw`; spaces of any
// kind and length become one.
function foldText(raw) {
  var out = [];
  var map = [];
  for (var i = 0; i < raw.length; i++) {
    var letter = raw.charAt(i);
    if (BLANK.test(letter)) {
      if (out.length && out[out.length - 1] !== ' ') { out.push(' '); map.push(i); }
      continue;
    }
    var folded = foldLetter(letter);
    for (var k = 0; k < folded.length; k++) { out.push(folded.charAt(k)); map.push(i); }
  }
  return { text: out.join(''), map: map };
}

function searchablePages() {
  if (searchPages) return searchPages;
  searchPages = [];
  for (var index = 0; index <= LAST; index++) {
    var runs = pageTextRuns(index) || [];
    var starts = [];
    var raw = '';
    for (var r = 0; r < runs.length; r++) {
      starts.push(raw.length);
      raw += runs[r][4];
    }
    var folded = foldText(raw);
    searchPages.push({ raw: raw, text: folded.text, map: folded.map, starts: starts });
  }
  return searchPages;
}

// Every match of `query`, in page order; only the first MAX_RESULTS are kept.
function findMatches(query) {
  var wanted = foldText(query.replace(/^\s+|\s+$/g, '')).text;
  searchResults = [];
  searchTotal = 0;
  if (!wanted) return;
  var pages = searchablePages();
  for (var index = 0; index < pages.length; index++) {
    var page = pages[index];
    for (var at = page.text.indexOf(wanted); at >= 0; at = page.text.indexOf(wanted, at + wanted.length)) {
      searchTotal += 1;
      if (searchResults.length < MAX_RESULTS) {
        searchResults.push({ page: index, start: page.map[at], end: page.map[at + wanted.length - 1] + 1 });
      }
    }
  }
}

function resultPageName(index) {
  if (index === 0) return 'Cover';
  if (HAS_BACK && index === LAST) return 'Back cover';
  return 'Page ' + index;
}

function runSearch() {
  clearTimeout(searchTimer);
  searchTimer = null;
  var query = searchField.value;
  if (query === searchedFor) return;
  searchedFor = query;
  clearMark();
  findMatches(query);
  currentResult = -1;
  showResults();
}

function showResults() {
  while (searchList.firstChild) searchList.removeChild(searchList.firstChild);
  for (var i = 0; i < searchResults.length; i++) searchList.appendChild(resultItem(searchResults[i], i));
  var words = /\S/.test(searchField.value);
  searchStatus.textContent = !words ? '' : searchTotal === 0 ? 'No results'
    : searchTotal === 1 ? '1 result'
    : searchTotal > searchResults.length ? searchTotal + ' results; the first ' + searchResults.length + ' are listed'
    : searchTotal + ' results';
  markCurrentResult();
}

// A result: its page, and the match in a little of the text around it.
function resultItem(result, i) {
  var raw = searchPages[result.page].raw;
  var from = Math.max(0, result.start - EXCERPT_CHARS);
  var to = Math.min(raw.length, result.end + EXCERPT_CHARS);
  // An excerpt never cuts a character that takes two code units.
  if (/[\udc00-\udfff]/.test(raw.charAt(from))) from -= 1;
  if (/[\ud800-\udbff]/.test(raw.charAt(to - 1))) to += 1;
  var button = document.createElement('button');
  button.type = 'button';
  button.className = 'search__result';
  button.setAttribute('data-result', String(i));
  var where = document.createElement('span');
  where.className = 'search__page';
  where.textContent = resultPageName(result.page);
  var excerpt = document.createElement('span');
  excerpt.className = 'search__excerpt';
  var match = document.createElement('mark');
  match.textContent = raw.slice(result.start, result.end);
  excerpt.appendChild(document.createTextNode((from > 0 ? '\u2026' : '') + raw.slice(from, result.start)));
  excerpt.appendChild(match);
  excerpt.appendChild(document.createTextNode(raw.slice(result.end, to) + (to < raw.length ? '\u2026' : '')));
  button.appendChild(where);
  button.appendChild(excerpt);
  var item = document.createElement('li');
  item.appendChild(button);
  return item;
}

function resultButtons() {
  return Array.prototype.slice.call(searchList.getElementsByTagName('button'));
}

function markCurrentResult() {
  var buttons = resultButtons();
  for (var i = 0; i < buttons.length; i++) {
    if (i === currentResult) buttons[i].setAttribute('aria-current', 'true');
    else buttons[i].removeAttribute('aria-current');
  }
}

// Turns to result `i` and marks its match; the panel closes, the focus
// goes back to its button.
function chooseResult(i) {
  var result = searchResults[i];
  if (!result) return;
  currentResult = i;
  markCurrentResult();
  closeSearch(true);
  searchMark = result;
  applyMark();
  writeAddress(result.page);
  goTo(result.page);
}

// Enter in the field: the first match on or after the pages on screen, or
// the one after the last chosen.
function nextResult() {
  if (!searchResults.length) return -1;
  if (currentResult >= 0) return (currentResult + 1) % searchResults.length;
  var first = shownPages().first;
  for (var i = 0; i < searchResults.length; i++) {
    if (searchResults[i].page >= first) return i;
  }
  return 0;
}

function clearMark() {
  for (var i = 0; i < markedSpans.length; i++) markedSpans[i].span.textContent = markedSpans[i].text;
  markedSpans = [];
  searchMark = null;
}

// Marks the chosen match in its page's text layer: each run it touches gets
// the matched part of its text wrapped in a mark. A page not yet near is
// marked once its layer is built.
function applyMark() {
  for (var i = 0; i < markedSpans.length; i++) markedSpans[i].span.textContent = markedSpans[i].text;
  markedSpans = [];
  if (!searchMark) return;
  fitAround(searchMark.page, searchMark.page);
  var layer = completeTextLayer(searchMark.page);
  if (!layer) return;
  var starts = searchPages[searchMark.page].starts;
  var spans = layerRuns(layer);
  for (var r = 0; r < spans.length; r++) {
    var text = spans[r].textContent;
    var from = Math.max(searchMark.start - starts[r], 0);
    var to = Math.min(searchMark.end - starts[r], text.length);
    if (from >= to) continue;
    markedSpans.push({ span: spans[r], text: text });
    var mark = document.createElement('mark');
    mark.className = 'page__match';
    mark.textContent = text.slice(from, to);
    spans[r].textContent = text.slice(0, from);
    spans[r].appendChild(mark);
    spans[r].appendChild(document.createTextNode(text.slice(to)));
  }
}

function focusField() {
  searchField.focus();
  searchField.select();
}

function closeSearch(focusButton) {
  closePanel(searchHandle, focusButton);
}

// Keys in the panel: Enter in the field goes to the next match, the arrows
// move between the field and the results.
function onSearchKey(event) {
  var key = event.key;
  var buttons = resultButtons();
  var at = buttons.indexOf(event.target);
  var to = null;
  if (event.target === searchField) {
    if (key === 'Enter') {
      runSearch();
      chooseResult(nextResult());
      event.preventDefault();
    } else if (key === 'ArrowDown' || key === 'Down') {
      to = buttons[Math.max(0, currentResult)];
    }
  } else if (at >= 0) {
    if (key === 'ArrowDown' || key === 'Down') to = buttons[Math.min(at + 1, buttons.length - 1)];
    else if (key === 'ArrowUp' || key === 'Up') to = at === 0 ? searchField : buttons[at - 1];
    else if (key === 'Home') to = buttons[0];
    else if (key === 'End') to = buttons[buttons.length - 1];
  }
  if (to) {
    to.focus();
    event.preventDefault();
  }
}

// Ctrl+F (Cmd+F) opens the search, where the browser lets the page have the
// key; pressed again in the field, it is the browser's own find.
function onFindKey(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || (event.key !== 'f' && event.key !== 'F')) return;
  if (searchOpen() && document.activeElement === searchField) return;
  event.preventDefault();
  if (searchOpen()) focusField();
  else openPanel(searchHandle);
}

function bindSearch() {
  searchHandle = controlPanel(searchButton, searchPanel, { opened: focusField, keys: onSearchKey });
  searchField.addEventListener('input', function () {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(runSearch, SEARCH_DELAY_MS);
  });
  searchList.addEventListener('click', function (event) {
    for (var node = event.target; node && node !== searchList; node = node.parentNode) {
      if (node.hasAttribute && node.hasAttribute('data-result')) {
        chooseResult(parseInt(node.getAttribute('data-result'), 10));
        return;
      }
    }
  });
  document.addEventListener('keydown', onFindKey, true);
}

if (searchButton && searchPanel && textBlock) {
  whenStarted(bindSearch);
  whenTextBuilt(function (index) {
    if (searchMark && searchMark.page === index) applyMark();
  });
}
