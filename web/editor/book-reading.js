// A saved book read back into the editor's terms: its pages with their very
// images, in order, their names, the title, the options, and what the
// pages' PDFs had. It reads a parsed document and never runs it: the editor
// parses with DOMParser, which runs nothing, and Node's tests with parse5.
// Only what both give is used: an element's `localName`, `getAttribute`,
// `children` and `textContent`. Pure: Node's tests import it.
import { RECORD_ID } from '../book/record.js';
import { TEXT_BLOCK_ID } from '../book/text-data.js';
import { statesOfBook } from './book-options.js';
import { readContents, readLinks, readText } from './book-reading-extras.js';

/**
 * A file that cannot be opened as a book. `reason` follows the file's name
 * ("holiday.html is not a book made with Vellumo"); the message says it of
 * the file.
 */
export class BookUnreadable extends Error {
  constructor(reason) {
    super(`it ${reason}.`);
    this.name = new.target.name;
    this.reason = reason;
  }
}

/** The file is HTML, but no book made with Vellumo. */
export class NotABook extends BookUnreadable {
  constructor() {
    super('is not a book made with Vellumo');
  }
}

/** The file is a Vellumo book with parts missing or broken; `detail` says which. */
export class DamagedBook extends BookUnreadable {
  constructor(detail) {
    super(`is a damaged Vellumo book (${detail})`);
  }
}

// A page's picture: an image data URL under any media type (a file without
// one is read as generic data), holding a PNG or a JPEG by its first bytes.
const DATA_URL = /^data:[a-z0-9.+-]+\/[a-z0-9.+-]+;base64,[A-Za-z0-9+/]*={0,2}$/i;
const PICTURE_STARTS = ['iVBORw0KGgo', '/9j/'];

const classesOf = (element) => (element.getAttribute('class') ?? '').split(/\s+/).filter(Boolean);
const hasClass = (element, name) => classesOf(element).includes(name);
const childrenOf = (element) => Array.from(element.children);

/** The ids, the classes and the title element of the document under `root`, in one walk. */
function indexOf(root) {
  const ids = new Map();
  const classes = new Set();
  let title = null;
  const stack = [root];
  while (stack.length) {
    const element = stack.pop();
    const id = element.getAttribute('id');
    if (id && !ids.has(id)) ids.set(id, element);
    for (const name of classesOf(element)) classes.add(name);
    if (!title && element.localName === 'title') title = element;
    const children = childrenOf(element);
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
  return { ids, classes, title };
}

/** Whether the document shows `token`: "#id" or ".class". */
function shows({ ids, classes }, token) {
  if (token.startsWith('#')) return ids.has(token.slice(1));
  if (token.startsWith('.')) return classes.has(token.slice(1));
  return false;
}

export function isPicture(src) {
  return typeof src === 'string' && DATA_URL.test(src) &&
    PICTURE_STARTS.some((start) => src.startsWith(start, src.indexOf(',') + 1));
}

/** The editor's record in the book, or null for a book made before it had one. */
function recordOf(ids) {
  const block = ids.get(RECORD_ID);
  if (!block || block.localName !== 'script') return null;
  let record;
  try {
    record = JSON.parse(block.textContent);
  } catch {
    throw new DamagedBook('its record of the pages cannot be read');
  }
  if (!record || typeof record !== 'object' || !Array.isArray(record.pages)) {
    throw new DamagedBook('its record of the pages cannot be read');
  }
  return record;
}

/** Every page's text runs, from the book's text data when it has some. */
function textOf(ids, count) {
  const block = ids.get(TEXT_BLOCK_ID);
  try {
    return readText(block?.localName === 'script' ? block.textContent : null, count);
  } catch {
    throw new DamagedBook('its text of the pages cannot be read');
  }
}

const isSize = (size) => Array.isArray(size) && size.length === 2 && size.every((n) => Number.isInteger(n) && n > 0);

/** The overview's small pictures by page index, when the book has them. */
function overviewPictures(ids) {
  const grid = ids.get('overview-grid');
  const pictures = new Map();
  if (!grid) return pictures;
  for (const item of childrenOf(grid)) {
    const button = childrenOf(item).find((child) => hasClass(child, 'overview__page'));
    const image = button && childrenOf(button).find((child) => hasClass(child, 'overview__picture'));
    const index = Number(button?.getAttribute('data-index'));
    const src = image?.getAttribute('data-src');
    if (Number.isInteger(index) && isPicture(src)) pictures.set(index, src);
  }
  return pictures;
}

/** "holiday" for "holiday.html": what pages are named after in a book without a record. */
function stemOf(fileName) {
  return fileName.replace(/\.html?$/i, '') || 'Book';
}

/**
 * Reads the book under `root` (the document's root element), saved as
 * `fileName`; `doc` names the book as a source of pages, for its links.
 * Returns { title, states, pages: [{ name, src, thumb, size, extras }] }:
 * `title` is '' when the book was made untitled, `states` every option by
 * id, `size` the page's size before phone optimisation (null when its image
 * has it), `thumb` its small picture when the book carries one. Throws
 * NotABook or DamagedBook.
 */
export function readBook(root, { fileName, doc }) {
  const index = indexOf(root);
  const book = index.ids.get('book');
  if (!book || !hasClass(book, 'book') || book.getAttribute('data-ratio') === null) throw new NotABook();
  const record = recordOf(index.ids);
  const pageElements = childrenOf(book).filter((child) => hasClass(child, 'page'));
  const count = pageElements.length;
  if (count === 0) throw new DamagedBook('it has no pages');
  if (record && record.pages.length !== count) {
    throw new DamagedBook(`it should have ${record.pages.length} pages but has ${count}; the file may have been cut off`);
  }
  const pictures = overviewPictures(index.ids);
  const outlines = readContents(index.ids.get('contents-list'), count);
  const texts = textOf(index.ids, count);
  const stem = stemOf(fileName);
  const pages = pageElements.map((element, i) => {
    const image = childrenOf(element).find((child) => child.localName === 'img' && hasClass(child, 'page__art'));
    const src = image?.getAttribute('src');
    if (!isPicture(src)) throw new DamagedBook(`page ${i + 1} of ${count} has no whole picture`);
    const kept = record?.pages[i] ?? {};
    const thumb = pictures.get(i) ?? null;
    const text = texts[i];
    const links = readLinks(childrenOf(element).find((child) => hasClass(child, 'page__links')), count, doc);
    const outline = outlines.get(i) ?? [];
    return {
      name: typeof kept.name === 'string' && kept.name ? kept.name : `${stem} p${i + 1}`,
      src,
      thumb: thumb === src ? src : thumb,
      size: isSize(kept.size) ? kept.size : null,
      extras: text.length || links.length || outline.length ? { text, links, outline } : null,
    };
  });
  const title = record?.untitled === true ? '' : (index.title?.textContent ?? '');
  const recorded = record && record.options && typeof record.options === 'object' ? record.options : null;
  return { title, states: statesOfBook((token) => shows(index, token), recorded), pages };
}

/**
 * The page record of `read` (a page from readBook) standing at `index` of
 * the book `doc`, given its `id` and what its decoded image measures
 * (`width`, `height`, and a `thumb` when the book carries none). A page
 * whose image was phone-optimised keeps the size it had before, which its
 * frame ratio comes from, and is never optimised again.
 */
export function openedPage(read, index, doc, { id, width, height, thumb }) {
  const [pageWidth, pageHeight] = read.size ?? [width, height];
  const page = {
    id, name: read.name, src: read.src, thumb: read.thumb ?? thumb, width: pageWidth, height: pageHeight,
    source: { doc, index }, extras: read.extras,
  };
  if (read.size) page.optimised = true;
  return page;
}
