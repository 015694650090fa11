// The book being made: its pages in order (position 0 is the cover) and the
// counter that gives every page an id of its own for the page's whole life.
/** @typedef {{ id: number, name: string, src: string, width: number, height: number }} PageEntry */

/** @type {PageEntry[]} Changed in place, so every module sees the same list. */
export const pageList = [];

let nextId = 1;

/** The id for a new page. Never reset, not even by "Start Over". */
export function takeNextId() {
  return nextId++;
}
