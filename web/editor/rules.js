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
 * The title a batch suggests through its first file: the base name for a
 * PDF; for an image, the name of the folder it was chosen with (`folder`,
 * null when the batch came from no chosen folder); else nothing.
 */
export function defaultTitle(file, folder = null) {
  if (!file) return '';
  if (isPdf(file)) return pdfBaseName(file.name);
  if (folder && isImage(file)) return folder;
  return '';
}

/**
 * The locale names are sorted in: the engine's own, less the POSIX variant
 * that a C or POSIX process locale gives (WebKitGTK then resolves to
 * "en-US-u-va-posix", whose order puts every capital before every small
 * letter, even with case ignored).
 */
export function collationLocale(locale) {
  const plain = locale.replace(/-va-posix(?=-|$)/i, '').replace(/-u$/i, '').replace(/-posix(?=-|$)/i, '');
  return plain || 'en';
}

// Case and accents are ignored and digit runs compare as numbers, so
// "page2" sorts before "page10" and "a", "A" and "á" are equal.
const nameCollator = new Intl.Collator(collationLocale(new Intl.Collator().resolvedOptions().locale),
  { numeric: true, sensitivity: 'base' });

/**
 * Orders two paths inside a batch ("Trip/day1/p2.png"), folder by folder:
 * each level's files and subfolders by name, so a chapter kept in a folder
 * stays together. Equal names compare equal (0), except two folders that
 * differ only in case or accents, which are kept apart.
 */
export function comparePaths(a, b) {
  const left = a.split('/');
  const right = b.split('/');
  const depth = Math.min(left.length, right.length);
  for (let level = 0; level < depth; level += 1) {
    const order = nameCollator.compare(left[level], right[level]);
    if (order !== 0) return order;
    const bothFolders = level < left.length - 1 && level < right.length - 1;
    if (bothFolders && left[level] !== right[level]) return left[level] < right[level] ? -1 : 1;
  }
  return 0;
}

/**
 * A copy of `items` (anything with a `path`, the file's path inside its
 * batch) in path order; equal paths keep their order. Files given alone
 * have their name as their path, so a flat batch is in name order.
 */
export function sortByPath(items) {
  // Array sorting is stable, which keeps equal paths in batch order.
  return [...items].sort((a, b) => comparePaths(a.path, b.path));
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
