// Right-to-left books (Arabic, Hebrew, Persian, Japanese…): the cover lies
// left of the spine, page 1 right of it, and each leaf turns from left to
// right. The engine turns pages only the other way, so it keeps its own
// left-to-right book in reading order and the reader shows that book in a
// mirror (direction.css turns each page's picture and layers back the
// right way round). What comes from the screen is mirrored on its way to
// the engine: points on the book (bookPoint) and the arrow keys (keyTurn);
// the controls lie right to left from the markup, and so does the page
// overview's grid. Page numbers, addresses and every list of pages then
// count in reading order with nothing to convert.

RIGHT_TO_LEFT = true;

(function () {
  var overviewPanel = document.getElementById('overview-panel');
  if (overviewPanel) overviewPanel.dir = 'rtl';
}());
