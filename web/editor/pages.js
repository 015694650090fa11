// The book being made: the store that owns its pages, and the counter that
// gives every page an id of its own for the page's whole life.
import { createPageStore } from './store.js';

/** The page list (position 0 is the cover), the selection and their history. */
export const store = createPageStore();

let nextId = 1;

/** The id for a new page. Never reset, not even by "Start Over". */
export function takeNextId() {
  return nextId++;
}
