// How the book names its pages: boards by the back-cover rule, alternative
// texts, and the reader's deep links, all counted the way the reader counts.

/** True when page `index` of a book of `count` pages is a stiff board (cover or back cover). */
export function isBoard(index, count) {
  return index === 0 || (count > 2 && count % 2 === 0 && index === count - 1);
}

/** The alternative text of page `index` in a book of `count` pages. */
export function altText(index, count) {
  if (index === 0) return 'Cover';
  return isBoard(index, count) ? 'Back cover' : 'Page ' + index;
}

/** The reader's deep link to page `index` of a book of `count` pages. */
export function pageAddress(index, count) {
  if (index === 0) return '#page=cover';
  return isBoard(index, count) ? '#page=back' : '#page=' + index;
}
