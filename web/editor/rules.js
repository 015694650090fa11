// The editor's rules that need no page: which files are usable, how pages
// are named, ordered and counted, and how big a book is likely to be.
// Node imports this module in the tests, so it touches no DOM.

/** "1 page", "3 pages", "0 images". */
export function countPhrase(count, word) {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

/** A file (or anything with `name` and `type`) that is a PDF by media type or by name. */
export function isPdf(file) {
  return file.type === 'application/pdf' || /\.pdf$/i.test(file.name);
}

/** A PNG or JPEG file, by media type or by name. */
export function isImage(file) {
  return file.type === 'image/png' || file.type === 'image/jpeg' || /\.(png|jpe?g)$/i.test(file.name);
}

/** A book has a stiff back cover exactly when it has more than two pages and an even count. */
export function hasBackCover(count) {
  return count > 2 && count % 2 === 0;
}

/** The PDF's file name less a final ".pdf" in any letter case. */
export function pdfBaseName(fileName) {
  return fileName.replace(/\.pdf$/i, '');
}

/** "Brochure p3" for the third page of Brochure.pdf. */
export function pdfPageName(fileName, pageNumber) {
  return `${pdfBaseName(fileName)} p${pageNumber}`;
}

/**
 * The title a batch suggests through one of its files: the chosen folder's
 * name for an image picked with its folder, the base name for a PDF, else
 * nothing. Only the folder picker gives files a relative path.
 */
export function defaultTitle(file) {
  if (!file) return '';
  const relativePath = file.webkitRelativePath ?? '';
  if (relativePath && isImage(file)) return relativePath.split('/')[0];
  if (isPdf(file)) return pdfBaseName(file.name);
  return '';
}

/**
 * The locale whose collation orders file names: the runtime's own, less the
 * POSIX variant that a C or POSIX system locale gives engines
 * ("en-US-u-va-posix"), whose collation orders by code point, capitals first,
 * and so never ignores case.
 */
export function nameCollationLocale(runtimeLocale) {
  return runtimeLocale.replace(/-va-posix(?=-|$)/i, '').replace(/-u$/i, '');
}

// Case and accents are ignored and digit runs compare as numbers, so
// "page2" sorts before "page10" and "a", "A" and "á" are equal.
const nameCollator = new Intl.Collator(nameCollationLocale(new Intl.Collator().resolvedOptions().locale),
  { numeric: true, sensitivity: 'base' });

/** A copy of the files sorted by file name alone; equal names keep their order. */
export function sortByName(files) {
  // Array sorting is stable, which keeps equal names in batch order.
  return [...files].sort((a, b) => nameCollator.compare(a.name, b.name));
}

/** How a page at `position` of a book of `count` pages is named to assistive technology. */
export function pageDescription(position, count) {
  if (position === 0) return 'cover (page 1)';
  if (position === count - 1 && hasBackCover(count)) return `back cover (page ${count})`;
  return `page ${position + 1}`;
}

/** The text of the cover drop-down's option for the page at `position`. */
export function coverOptionText(position, name) {
  return position === 0 ? `Page 1 (current) – ${name}` : `Page ${position + 1} – ${name}`;
}

/** Where a thumbnail drop lands: after the thumbnail under the pointer, or before it. */
export function dropIndex(position, after) {
  return after ? position + 1 : position;
}

/**
 * Moves the item at `from` so that it lands at `target`, an index counted in
 * the list before the move (0 = in front, length = at the end). Returns a new
 * list; the given one is left alone.
 */
export function moveItem(list, from, target) {
  const result = [...list];
  const [item] = result.splice(from, 1);
  result.splice(target > from ? target - 1 : target, 0, item);
  return result;
}

/** Extra characters for the page-turn sound's script and clip. */
export const SOUND_ESTIMATE = 34816;
/** Markup around each page image. */
export const PAGE_ESTIMATE = 120;

/** The estimated length of a book: the empty book's length, what its options add, and each page. */
export function estimateTotal(base, sources, added = 0) {
  let total = base + added;
  for (const src of sources) total += src.length + PAGE_ESTIMATE;
  return total;
}

/** "512 KB", "1.4 MB", or "up to 1.4 MB" when an option (phone optimisation) may shrink the book. */
export function estimateSizeText(total, upperBound) {
  const size = total < 1048576
    ? `${Math.max(1, Math.round(total / 1024))} KB`
    : `${(total / 1048576).toFixed(1)} MB`;
  return upperBound ? `up to ${size}` : size;
}

/** Milliseconds to wait so that the editor reports itself ready no earlier than 1400 ms after its navigation began. */
export function startupDelay(sinceNavigation) {
  return Math.max(0, 1400 - sinceNavigation);
}
