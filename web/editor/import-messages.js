// The texts an import batch leaves in the status line. Node imports this
// module in the tests, so it touches no DOM.
import { countPhrase } from './rules.js';

// Beyond this many pages a warning names the first few and counts the rest.
const NAMED_PAGES = 4;

export const ONLY_UNUSABLE = 'Only PNG, JPG or PDF files can be used.';
export const CANCELLED = 'Import cancelled.';

export function skippedMessage(skipped) {
  return `Skipped ${countPhrase(skipped, 'file')} that were not PNG, JPG or PDF.`;
}

/** "Could not read scan.pdf: …", naming the file the batch failed on. */
export function failureMessage(fileName, reason) {
  return fileName ? `Could not read ${fileName}: ${reason}` : `Could not import: ${reason}`;
}

function nameList(names) {
  if (names.length <= NAMED_PAGES) {
    return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
  }
  return `${names.slice(0, NAMED_PAGES - 1).join(', ')} and ${countPhrase(names.length - NAMED_PAGES + 1, 'more page')}`;
}

/**
 * The warning for pages that were added although part of them could not be
 * drawn. `pages` lists `{ name, kind }` in book order, `kind` being 'image'
 * (an image failed to decode) or 'content' (the rest of the page was lost).
 */
export function damagedPagesMessage(pages) {
  if (pages.length === 0) return '';
  const onlyImages = pages.every((page) => page.kind === 'image');
  if (pages.length === 1) {
    const what = onlyImages ? 'an image on this page' : 'part of this page';
    return `${pages[0].name}: ${what} could not be read.`;
  }
  const what = onlyImages ? 'Images on' : 'Parts of';
  return `${what} ${countPhrase(pages.length, 'page')} could not be read: ${nameList(pages.map((page) => page.name))}.`;
}

const KEPT = { text: 'text', links: 'links', outline: 'contents list' };

/** "text", "links" or "text and links", and "contents list": what `lost` names. */
function keptPhrase(lost) {
  const names = lost.map((what) => KEPT[what]);
  return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

/**
 * The warning for pages whose text or links, and files whose outline, could
 * not be read, so a book would go without them. `unread` lists
 * `{ name, lost }` in book order, `name` naming the file and page
 * ("Report.pdf p4") or the file, `lost` holding 'text', 'links' or
 * 'outline'. Pages that lost the same are told together.
 */
export function unreadExtrasMessage(unread) {
  const byLoss = new Map();
  for (const { name, lost } of unread) {
    const phrase = keptPhrase(lost);
    if (!byLoss.has(phrase)) byLoss.set(phrase, []);
    byLoss.get(phrase).push(name);
  }
  return [...byLoss].map(([phrase, names]) => {
    if (names.length === 1) return `${names[0]}: its ${phrase} could not be kept.`;
    // Only a whole PDF has an outline to lose.
    const of = countPhrase(names.length, phrase === KEPT.outline ? 'PDF' : 'page');
    return `The ${phrase} of ${of} could not be kept: ${nameList(names)}.`;
  }).join(' ');
}
