// Deep links: #page=N as the indicator counts, #page=cover and #page=back
// (the back cover's own number names it too).
// The book opens at the page its address names, the address follows every
// turn, and an address changed by a link or by hand turns the book there.

var ADDRESS_PATTERN = /^#page=(cover|back|\d+)$/;
var ADDRESS_PREFIX = '#page=';

var OPENING_PAGE = readAddress();

// The page index an address names, or -1 when it names none of this book.
function readAddress() {
  return addressIndex(window.location.hash);
}

function addressIndex(hash) {
  var match = ADDRESS_PATTERN.exec(hash || '');
  if (!match) return -1;
  if (match[1] === 'cover') return 0;
  if (match[1] === 'back') return HAS_BACK ? LAST : -1;
  var page = parseInt(match[1], 10);
  // The back cover is also reached by its number, as its place in the book.
  return page >= 1 && (page <= CONTENT_PAGES || (HAS_BACK && page === LAST)) ? page : -1;
}

function addressOf(index) {
  if (index === 0) return 'cover';
  if (HAS_BACK && index === LAST) return 'back';
  return String(index);
}

// Names page `index` in the address without a new history entry, so that a
// shared address opens where the reader was and Back still leaves the book.
function writeAddress(index) {
  try {
    window.history.replaceState(window.history.state, '', ADDRESS_PREFIX + addressOf(index));
  } catch (error) {
    // A sandboxed frame may refuse; the book reads on regardless.
  }
}

// Keeps the address naming a page on screen. A bare address stays bare
// until the first turn, and one that names a jump still to come stays.
function followAddress(shown) {
  if (pendingJump >= 0) return;
  var named = readAddress();
  if (named >= shown.first && named <= shown.last) return;
  if (named < 0 && shown.first === 0 && !ADDRESS_PATTERN.test(window.location.hash)) return;
  writeAddress(shown.first);
}

// A link inside the book, or the reader editing the address, turns there.
function onAddressChange() {
  var index = readAddress();
  if (index >= 0) goTo(index);
}

whenRefreshed(followAddress);

whenStarted(function () {
  window.addEventListener('hashchange', onAddressChange);
});
