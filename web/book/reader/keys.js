// The keyboard: arrows, Page Up and Down, Home, End and Space turn; Escape
// leaves a zoom, or asks the editor's preview around the book to close.
// Parts with keys of their own (the contents list) are offered each key first.

var ESCAPE_MESSAGE = { vellumo: 'escape' };

// What a key does: 'next', 'prev', 'first', 'last', or nothing.
function keyTurn(event) {
  var key = event.key;
  // The arrows point the way the book reads: left is forward in a
  // right-to-left book.
  if (key === 'ArrowRight' || key === 'Right') return RIGHT_TO_LEFT ? 'prev' : 'next';
  if (key === 'ArrowLeft' || key === 'Left') return RIGHT_TO_LEFT ? 'next' : 'prev';
  // Browser shortcuts such as Ctrl+PageDown keep their meaning.
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (key === 'PageDown') return 'next';
  if (key === 'PageUp') return 'prev';
  if (key === 'Home') return 'first';
  if (key === 'End') return 'last';
  // Space on a focused button presses that button instead, and on a link
  // it is no page turn either.
  var tag = event.target && event.target.tagName;
  if ((key === ' ' || key === 'Spacebar') && tag !== 'BUTTON' && tag !== 'A') {
    return event.shiftKey ? 'prev' : 'next';
  }
  return null;
}

function onKey(event) {
  for (var i = 0; i < keySteps.length; i++) {
    if (keySteps[i](event)) return;
  }
  var key = event.key;
  if (key === 'Escape' || key === 'Esc') {
    if (isZoomed()) resetZoom(true);
    else if (isFramed()) window.parent.postMessage(ESCAPE_MESSAGE, '*');
    return;
  }
  var turn = keyTurn(event);
  if (!turn) return;
  if (turn === 'next') turnNext();
  else if (turn === 'prev') turnPrev();
  else goTo(turn === 'first' ? 0 : LAST);
  // No page scrolling.
  event.preventDefault();
}

whenStarted(function () {
  document.addEventListener('keydown', onKey);
});
