// A PDF page's links, text and outline entries, from the page record that
// keeps them to the book that shows them. A page record knows its place in
// its PDF (`source: { doc, index }`) and points its internal links at such
// places; only when a book is made are those turned into positions in the
// page list as it then stands, so reordering, a new cover or a deleted
// page is always counted, and a link or contents entry whose page is gone
// is dropped. Pure: Node's tests import it.
import { webHref } from './pdf/page-extras.js';

const placeOf = ({ doc, index }) => `${doc}:${index}`;

/**
 * What a page record keeps of what its worker collected (`{ text, links }`,
 * links inside the document by 0-based `index`) for page `index` of the
 * PDF `doc`, with the outline entries that lead to it; null when there is
 * none of the three (a scan), so a long PDF of pictures costs nothing.
 */
export function keptExtras(collected, doc, outline = []) {
  const text = collected?.text ?? [];
  const links = (collected?.links ?? []).map(({ index, ...link }) =>
    (link.href ? link : { ...link, target: { doc, index } }));
  if (text.length === 0 && links.length === 0 && outline.length === 0) return null;
  return { text, links, outline: outline.map(({ title, depth, order }) => ({ title, depth, order })) };
}

/**
 * The generator's `extras` for the pages in book order: per page its text
 * and links (internal ones as page positions), and one contents list
 * across every PDF of the book.
 */
export function bookExtras(pages) {
  const positions = new Map();
  pages.forEach((page, position) => {
    if (page.source && !positions.has(placeOf(page.source))) positions.set(placeOf(page.source), position);
  });
  const extrasPages = pages.map((page) => {
    if (!page.extras) return null;
    const links = [];
    for (const { x, y, w, h, href, target } of page.extras.links) {
      if (target) {
        const position = positions.get(placeOf(target));
        if (position !== undefined) links.push({ x, y, w, h, page: position });
      } else {
        // Checked again: a page record is only as safe as what made it.
        const safe = webHref(href);
        if (safe) links.push({ x, y, w, h, href: safe });
      }
    }
    const { text } = page.extras;
    return text.length > 0 || links.length > 0 ? { text, links } : null;
  });
  return { pages: extrasPages, contents: bookContents(pages, positions) };
}

/**
 * One contents list for the book: each PDF's outline in its own order and
 * nesting (which need not be page order), the PDFs in the order in which
 * their pages first stand. An entry whose page is gone goes with it; the
 * entries below it move up, so that none sits more than one level below
 * the entry above it.
 */
function bookContents(pages, positions) {
  const outlines = new Map();
  pages.forEach((page, position) => {
    if (!page.source) return;
    if (!outlines.has(page.source.doc)) outlines.set(page.source.doc, []);
    // A page that stands twice leads its entries to where it first stands.
    if (positions.get(placeOf(page.source)) !== position) return;
    for (const entry of page.extras?.outline ?? []) outlines.get(page.source.doc).push({ ...entry, page: position });
  });
  const contents = [];
  for (const entries of outlines.values()) {
    let lastDepth = -1;
    for (const { title, depth, page } of entries.sort((a, b) => a.order - b.order)) {
      lastDepth = Math.max(0, Math.min(depth, lastDepth + 1));
      contents.push({ title, depth: lastDepth, page });
    }
  }
  return contents;
}
