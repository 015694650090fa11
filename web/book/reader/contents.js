// The contents list of a book made from PDFs with an outline: a button in
// the controls opens it on the entry of the page on screen; the arrows,
// Home and End move through it, Escape or a press elsewhere closes it.

var contentsButton = document.getElementById('contents');
var contentsPanel = document.getElementById('contents-list');

function contentsOpen() {
  return Boolean(contentsPanel) && !contentsPanel.hidden;
}

function contentsEntries() {
  return Array.prototype.slice.call(contentsPanel.getElementsByTagName('a'));
}

function bindContents() {
  contentsButton.addEventListener('click', function () {
    if (contentsOpen()) closeContents(true);
    else openContents();
  });
  // Focus or a press elsewhere closes the list; the focus stays where it went.
  contentsPanel.addEventListener('focusout', function (event) {
    var to = event.relatedTarget;
    if (to && !contentsPanel.contains(to) && to !== contentsButton) closeContents(false);
  });
  document.addEventListener('pointerdown', function (event) {
    if (contentsOpen() && !contentsPanel.contains(event.target) && !contentsButton.contains(event.target)) {
      closeContents(false);
    }
  }, true);
}

// Opens on the entry of the page on screen, or the first.
function openContents() {
  contentsPanel.hidden = false;
  contentsButton.setAttribute('aria-expanded', 'true');
  var entries = contentsEntries();
  var shown = shownPages();
  var current = entries[0];
  for (var i = 0; i < entries.length; i++) {
    if (addressIndex(entries[i].getAttribute('href')) <= shown.last) current = entries[i];
  }
  if (current) current.focus();
}

function closeContents(focusButton) {
  contentsPanel.hidden = true;
  contentsButton.setAttribute('aria-expanded', 'false');
  if (focusButton) contentsButton.focus();
}

// Keys while the list is open: Escape closes it, the arrows, Home and End
// move through it, and nothing typed in it turns a page. True when the
// key was the list's.
function onContentsKey(event) {
  if (!contentsOpen()) return false;
  var key = event.key;
  if (key === 'Escape' || key === 'Esc') {
    closeContents(true);
    event.preventDefault();
    return true;
  }
  if (!contentsPanel.contains(event.target)) return false;
  var entries = contentsEntries();
  var at = entries.indexOf(event.target);
  var to = -1;
  if (key === 'ArrowDown' || key === 'Down') to = (at + 1) % entries.length;
  else if (key === 'ArrowUp' || key === 'Up') to = (at - 1 + entries.length) % entries.length;
  else if (key === 'Home') to = 0;
  else if (key === 'End') to = entries.length - 1;
  if (to >= 0) {
    entries[to].focus();
    event.preventDefault();
  }
  return true;
}

if (contentsButton && contentsPanel) {
  whenStarted(bindContents);
  whenKey(onContentsKey);
}
