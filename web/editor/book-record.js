// What a saved book keeps of the editor for opening it again (the record,
// ../book/record.js), only what the book cannot tell itself: each page's
// name; the size the page had before phone optimisation shrank its
// picture, which is the size its frame ratio comes from; that the title
// was left empty (the book then says "Flipbook"); and the options a reader
// never sees (book-options.js). Pure: Node's tests import it.
import { recordedStates } from './book-options.js';

/**
 * The record of a book made from `pages` (page records) with the settings
 * `states` (by id) and the title field's `title`; `optimised[i]` is true
 * when page i's picture in the book is a phone-optimised one.
 */
export function bookRecord({ pages, title, states, optimised = [] }) {
  const record = {
    pages: pages.map((page, i) => (optimised[i] ? { name: page.name, size: [page.width, page.height] } : { name: page.name })),
    options: recordedStates(states),
  };
  if (title.trim() === '') record.untitled = true;
  return record;
}
