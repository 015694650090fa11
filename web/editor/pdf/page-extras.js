// What a PDF page carries besides its picture, as the book keeps it: its
// text as runs placed over the page, its link areas, and the document's
// outline. Positions are fractions of the page as it is shown (its own
// rotation applied), origin top left. Everything read from the PDF is
// untrusted: web links keep only http, https and mailto, and text loses
// the control characters a page cannot show. No DOM and no PDF.js import:
// the render worker and Node's tests use it alike.

/** Places kept: 1/10000 of a page is a fifth of a pixel of the 2000 px raster. */
const PLACES = 1e4;
const round = (value) => Math.round(value * PLACES) / PLACES;

const WEB_SCHEMES = new Set(['http:', 'https:', 'mailto:']);
// C0 and C1 controls other than tab and line feed, and DEL.
const CONTROLS = /[\u0000-\u0008\u000B-\u001F\u007F-\u009F]/g;

/** Text with the control characters (other than tab and line feed) removed. */
export function cleanText(value) {
  return String(value).replace(CONTROLS, '');
}

/** The link's address when it is a well-formed http, https or mailto URL, else null. */
export function webHref(value) {
  if (typeof value !== 'string') return null;
  let url;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  return WEB_SCHEMES.has(url.protocol) ? url.href : null;
}

/** The product of two PDF matrices [a, b, c, d, e, f]: `n` first, then `m`. */
function multiply(m, n) {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

function point(m, x, y) {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

/**
 * The page's text (PDF.js's `getTextContent` of it) as runs
 * `{ str, x, y, w, h }` in reading order, for a viewport at scale 1. A run
 * is a stretch of one line: items on the same baseline at the same size,
 * close together, are joined (with a space where a gap stands for one).
 * `y` is the baseline less the font size `h`; `w` the advance width. Only
 * text that reads upright on the shown page is kept: a run has no angle.
 */
export function textRuns(content, viewport) {
  const { width, height, transform } = viewport;
  // An item's width is in the page's own units; the viewport's transform
  // carries both its scale and the page's /UserUnit.
  const unit = Math.hypot(transform[0], transform[1]);
  const vertical = (item) => content.styles?.[item.fontName]?.vertical;
  const runs = [];
  let run = null;
  const close = () => {
    if (run) runs.push(run);
    run = null;
  };
  for (const item of content.items) {
    // Marked-content entries carry no text.
    if (typeof item.str !== 'string') continue;
    const str = cleanText(item.str);
    const m = multiply(transform, item.transform);
    const size = Math.hypot(m[2], m[3]);
    const upright = m[0] > 0 && m[3] < 0 && Math.abs(m[1]) <= m[0] * 0.02;
    const advance = item.width * unit;
    if (str.trim() === '' || !upright || !(size > 0) || !(advance > 0) || vertical(item)) {
      if (item.hasEOL || (str.trim() !== '' && run)) close();
      continue;
    }
    const [x, baseline] = [m[4], m[5]];
    const gap = run ? x - (run.x + run.w) : 0;
    const sameLine = run && Math.abs(run.baseline - baseline) <= size * 0.2 && Math.abs(run.size - size) <= size * 0.05;
    if (sameLine && gap > -size * 0.25 && gap < size * 1.5) {
      if (gap > size * 0.15 && !/\s$/.test(run.str) && !/^\s/.test(str)) run.str += ' ';
      run.str += str;
      run.w = Math.max(run.w, x + advance - run.x);
    } else {
      close();
      run = { str, x, baseline, size, w: advance };
    }
    if (item.hasEOL) close();
  }
  close();
  return runs
    .map((r) => ({ str: r.str, x: round(r.x / width), y: round((r.baseline - r.size) / height), w: round(r.w / width), h: round(r.size / height) }))
    // Text placed wholly off the page is not shown by the page either.
    .filter((r) => r.x < 1 && r.y < 1 && r.x + r.w > 0 && r.y + r.h > 0);
}

/** A PDF rectangle [x1, y1, x2, y2] as `{ x, y, w, h }` fractions of the shown page, clipped to it; null when nothing is left. */
export function pageArea(rect, viewport) {
  const { width, height, transform } = viewport;
  const [ax, ay] = point(transform, rect[0], rect[1]);
  const [bx, by] = point(transform, rect[2], rect[3]);
  const left = Math.max(0, Math.min(ax, bx) / width);
  const right = Math.min(1, Math.max(ax, bx) / width);
  const top = Math.max(0, Math.min(ay, by) / height);
  const bottom = Math.min(1, Math.max(ay, by) / height);
  if (!(right > left && bottom > top)) return null;
  return { x: round(left), y: round(top), w: round(right - left), h: round(bottom - top) };
}

/**
 * The 0-based page a destination leads to, or null: a named destination
 * is looked up first; an explicit one starts with a page reference (or,
 * as some producers write it, a page number).
 */
export async function destinationIndex(pdf, dest) {
  try {
    const explicit = typeof dest === 'string' ? await pdf.getDestination(dest) : dest;
    if (!Array.isArray(explicit) || explicit.length === 0) return null;
    const [target] = explicit;
    const index = Number.isInteger(target) ? target
      : Number.isInteger(target?.num) ? await pdf.getPageIndex(target) : null;
    return Number.isInteger(index) && index >= 0 && index < pdf.numPages ? index : null;
  } catch {
    // A destination that names nothing, or a page that is not one.
    return null;
  }
}

// The named actions a viewer's buttons offer, as pages relative to the one clicked.
const NAMED_ACTIONS = {
  FirstPage: () => 0,
  LastPage: (index, count) => count - 1,
  NextPage: (index) => index + 1,
  PrevPage: (index) => index - 1,
};

/**
 * The page's links (PDF.js's `getAnnotations` of page `index`) as
 * `{ x, y, w, h, href }` for web links and `{ x, y, w, h, index }` for
 * links inside the document. Any other link is left out.
 */
export async function pageLinks(annotations, viewport, pdf, index) {
  const links = [];
  for (const annotation of annotations) {
    if (annotation.subtype !== 'Link' || !Array.isArray(annotation.rect)) continue;
    const area = pageArea(annotation.rect, viewport);
    if (!area) continue;
    const href = webHref(annotation.url);
    if (href) {
      links.push({ ...area, href });
      continue;
    }
    let target = null;
    if (annotation.dest) target = await destinationIndex(pdf, annotation.dest);
    else if (Object.hasOwn(NAMED_ACTIONS, annotation.action)) target = NAMED_ACTIONS[annotation.action](index, pdf.numPages);
    if (Number.isInteger(target) && target >= 0 && target < pdf.numPages) links.push({ ...area, index: target });
  }
  return links;
}

/**
 * The document's outline as a flat list `{ title, depth, order, index }` in
 * outline order. An entry that leads to no page of the document is left
 * out and its entries move up a level in its place.
 */
export async function outlineEntries(pdf) {
  const entries = [];
  const walk = async (items, depth) => {
    for (const item of items ?? []) {
      const title = cleanText(item.title ?? '').trim();
      const index = item.dest ? await destinationIndex(pdf, item.dest) : null;
      if (title && index !== null) {
        entries.push({ title, depth, order: entries.length, index });
        await walk(item.items, depth + 1);
      } else {
        await walk(item.items, depth);
      }
    }
  };
  await walk(await pdf.getOutline(), 0);
  return entries;
}
