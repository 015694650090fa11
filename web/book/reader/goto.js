// Go to page: the page indicator is a field as well. It reads as the
// indicator does until the reader clicks or tabs into it, types a page
// number as the indicator counts, "cover" or "back", and presses Enter.
// Anything else is refused where it was typed and turns nothing; Escape,
// or leaving the field, puts the indicator back as it was.

var gotoField = document.getElementById('goto');
var gotoHint = document.getElementById('goto-hint');

var gotoEditing = false;
// A click that focuses the field would otherwise drop the selection the
// focus made, and the reader would have to clear the field by hand.
var gotoKeepSelection = false;

function gotoShowLabel() {
  gotoField.value = indicator.textContent;
}

function gotoSetInvalid(invalid) {
  if (invalid) gotoField.setAttribute('aria-invalid', 'true');
  else gotoField.removeAttribute('aria-invalid');
  setClass(gotoField, 'is-invalid', invalid);
  gotoHint.hidden = !invalid;
}

// What the reader may type, as this book counts its pages.
function gotoChoices() {
  var words = [];
  if (CONTENT_PAGES > 1) words.push('a page from 1 to ' + CONTENT_PAGES);
  else if (CONTENT_PAGES === 1) words.push('1');
  words.push('cover');
  if (HAS_BACK) words.push('back');
  var last = words.pop();
  return 'Type ' + (words.length ? words.join(', ') + ' or ' : '') + last;
}

function gotoRefuse() {
  gotoHint.textContent = gotoChoices();
  gotoSetInvalid(true);
  gotoField.select();
}

function gotoCommit() {
  var index = addressIndex(ADDRESS_PREFIX + gotoField.value.replace(/^\s+|\s+$/g, '').toLowerCase());
  if (index < 0) {
    gotoRefuse();
    return;
  }
  // Leaving the field gives the keys back to the book.
  gotoField.blur();
  goTo(index);
}

function onGotoFocus() {
  gotoEditing = true;
  // What the reader would type for the page on screen, ready to be typed over.
  gotoField.value = addressOf(shownPages().first);
  gotoField.select();
  gotoKeepSelection = true;
}

function onGotoBlur() {
  gotoEditing = false;
  gotoKeepSelection = false;
  gotoSetInvalid(false);
  gotoShowLabel();
}

// Every key typed in the field is the field's: none turns a page.
function onGotoKey(event) {
  if (event.target !== gotoField) return false;
  var key = event.key;
  if (key === 'Enter') {
    event.preventDefault();
    gotoCommit();
  } else if (key === 'Escape' || key === 'Esc') {
    event.preventDefault();
    gotoField.blur();
  }
  return true;
}

function bindGoto() {
  gotoField.addEventListener('focus', onGotoFocus);
  gotoField.addEventListener('blur', onGotoBlur);
  gotoField.addEventListener('input', function () { gotoSetInvalid(false); });
  // A double click selects the whole entry, one word as the reader sees
  // it (WebKit would select part of it, measured on the label it replaced).
  gotoField.addEventListener('mouseup', function (event) {
    if (gotoKeepSelection || event.detail > 1) {
      event.preventDefault();
      gotoField.select();
    }
    gotoKeepSelection = false;
  });
  // Long labels ("Back cover", "499-500/500") fit without moving the controls.
  gotoField.style.width = Math.max('Back cover'.length, 3 * String(CONTENT_PAGES).length + 2) + 2 + 'ch';
  gotoShowLabel();
}

if (gotoField && gotoHint) {
  whenStarted(bindGoto);
  whenRefreshed(function () {
    if (!gotoEditing) gotoShowLabel();
  });
  whenKey(onGotoKey);
}
