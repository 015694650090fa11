// The texts an import batch leaves in the status line. Node imports this
// module in the tests, so it touches no DOM.
import { countPhrase } from './rules.js';
import { imageKind, isWholeImage } from './image-check.js';

// Beyond this many pages a warning names the first few and counts the rest.
const NAMED_PAGES = 4;

export const ONLY_UNUSABLE = 'Only PNG, JPG or PDF files can be used.';
export const CANCELLED = 'Import cancelled.';

export function skippedMessage(skipped) {
  return `Skipped ${countPhrase(skipped, 'file')} that were not PNG, JPG or PDF.`;
}

export const IMPORT_OTHERS = 'Import the others';

/** An import that failed for a reason of its own, not a file's. */
export function failureMessage(reason) {
  return `Could not import: ${reason}`;
}

// Why a file cannot become pages, said plainly after its path.
export const REASONS = {
  missing: 'does not exist',
  unreadable: 'could not be read',
  empty: 'is empty',
  notPdf: 'is not a PDF',
  badPdf: 'is not a PDF the importer can read',
  noPages: 'has no pages',
  noPassword: 'is protected, and no password was given',
  notImage: 'is not a PNG or JPEG image',
  cutPng: 'is not a complete PNG',
  cutJpeg: 'is not a complete JPEG',
  badPng: 'is a damaged PNG',
  badJpeg: 'is a damaged JPEG',
};

// How the engines name a failed read of a file.
const READ_ERRORS = { NotFoundError: REASONS.missing, NotReadableError: REASONS.unreadable, SecurityError: REASONS.unreadable };

/** The reason for a failed read of a file (a FileReader's or Blob's error). */
export function readFailureReason(error) {
  return READ_ERRORS[error?.name] ?? REASONS.unreadable;
}

/** Why an image file's bytes cannot become a page (empty or cut off), or null to let the decoder judge. */
export function imageBytesReason(bytes) {
  if (bytes.length === 0) return REASONS.empty;
  if (isWholeImage(bytes)) return null;
  return imageKind(bytes) === 'png' ? REASONS.cutPng : REASONS.cutJpeg;
}

/** Why an image file that the engine could not decode fails. */
export function undecodableReason(bytes) {
  const kind = imageKind(bytes);
  if (kind === 'png') return REASONS.badPng;
  return kind === 'jpeg' ? REASONS.badJpeg : REASONS.notImage;
}

// PDF.js's names for a document it cannot make sense of.
const PDF_STRUCTURE_ERRORS = new Set(['InvalidPDFException', 'FormatError', 'MissingPDFException', 'UnknownErrorException']);

/** The reason for a PDF that did not open, from the library's error; others keep their own words. */
export function pdfOpenReason(error) {
  return PDF_STRUCTURE_ERRORS.has(error?.name) ? REASONS.badPdf : `could not be opened (${error?.message ?? error})`;
}

/**
 * The message of a batch that adds nothing because some of its files
 * cannot be used: `{ text, items }`, every file named by its path inside
 * the batch with its reason. `failures` lists `{ path, reason }`; `others`
 * says whether the batch held usable files too, which were left out with
 * them.
 */
export function unreadableMessage(failures, { others }) {
  const lead = others ? 'Nothing was imported' : 'Could not import';
  if (failures.length === 1) {
    const [{ path, reason }] = failures;
    return { text: `${lead}: ${path} ${reason}.`, items: [] };
  }
  return {
    text: `${lead}: ${countPhrase(failures.length, 'file')} cannot be used.`,
    items: failures.map(({ path, reason }) => `${path} ${reason}`),
  };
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
