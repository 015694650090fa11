// What a saved book is called and how its saving is reported. Pure, so Node
// can test it without a page.

/**
 * The name a book is offered under: an ASCII slug of the title. Accents fall
 * back to their base letters; anything else outside ASCII is dropped, and a
 * title with nothing left becomes "flipbook".
 */
export function bookFileName(title) {
  const slug = (title || 'flipbook')
    .normalize('NFKD')
    .replace(/[^A-Za-z0-9_\s-]/g, '')
    .trim()
    .replace(/\s+/g, '-')
    .toLowerCase();
  return `${slug || 'flipbook'}.html`;
}

/** The status text of a saved book; the size counts characters of the document, not bytes. */
export function savedMessage(file, documentLength) {
  return `Saved ${file} (${(documentLength / 1048576).toFixed(1)} MB)`;
}
