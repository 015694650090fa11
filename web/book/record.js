// The editor's record in a book: what the editor knew of the book that the
// book itself does not show (the pages' names, an empty title, options a
// reader never sees), so that the book can be opened for editing again.
// It is JSON in a data block: no browser runs it, so the book's script
// policy needs no hash for it, and no reader sees it.

export const RECORD_ID = 'vellumo-book';
/** The record's format; a book with a newer one is opened as far as this one goes. */
export const RECORD_FORMAT = 1;

/**
 * The data block holding `record`, or '' for none. Every "<" is written as
 * its JSON escape, so that no end tag or comment can close the block.
 */
export function recordBlock(record) {
  if (!record) return '';
  const data = JSON.stringify({ vellumo: RECORD_FORMAT, ...record }).replace(/</g, '\\u003c');
  return '<script type="application/json" id="' + RECORD_ID + '">' + data + '</script>\n';
}
