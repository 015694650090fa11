// What a saved book is called and how its saving is reported. Pure, so Node
// can test it without a page.

/** File systems such as ext4 refuse names longer than this many bytes. */
const NAME_LIMIT_BYTES = 255;
const EXTENSION = '.html';

const utf8 = new TextEncoder();

/** The longest start of `text` within `limit` bytes of UTF-8, never splitting a character. */
function cutToBytes(text, limit) {
  let bytes = 0;
  let end = 0;
  for (const character of text) {
    bytes += utf8.encode(character).length;
    if (bytes > limit) break;
    end += character.length;
  }
  return text.slice(0, end);
}

/**
 * The name a book is offered under: an ASCII slug of the title. Accents fall
 * back to their base letters; anything else outside ASCII is dropped, and a
 * title with nothing left becomes "flipbook". A long title is cut so that the
 * whole name fits the file system.
 */
export function bookFileName(title) {
  const slug = (title || 'flipbook')
    .normalize('NFKD')
    .replace(/[^A-Za-z0-9_\s-]/g, '')
    .trim()
    .replace(/\s+/g, '-')
    .toLowerCase();
  const cut = cutToBytes(slug, NAME_LIMIT_BYTES - EXTENSION.length);
  // A cut between two words would leave their hyphen dangling at the end.
  const stem = cut.length < slug.length ? cut.replace(/-+$/, '') : cut;
  return `${stem || 'flipbook'}${EXTENSION}`;
}

/** The status text of a saved book; the size counts characters of the document, not bytes. */
export function savedMessage(file, documentLength) {
  return `Saved ${file} (${(documentLength / 1048576).toFixed(1)} MB)`;
}
