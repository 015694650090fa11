// The editor's record in a book: what the editor knew of the book that the
// book itself does not show (the pages' names, an empty title, options a
// reader never sees), so that the book can be opened for editing again.
// It is JSON in a data block, which no browser runs and no reader sees.
import { jsonDataBlock } from './escape.js';

export const RECORD_ID = 'vellumo-book';
/** The record's format; a book with a newer one is opened as far as this one goes. */
export const RECORD_FORMAT = 1;

/** The data block holding `record`, or '' for none. */
export function recordBlock(record) {
  return record ? jsonDataBlock(RECORD_ID, { vellumo: RECORD_FORMAT, ...record }) : '';
}
