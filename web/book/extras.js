// The markup a book carries for what its PDFs had: each page's text as a
// transparent, selectable layer, its links as hotspots, and the contents
// list. Every string here comes from someone else's PDF, so text is written
// only escaped and a link only when it parses to an allowed address.
import { escapeHtml } from './escape.js';
import { altText, isBoard, pageAddress } from './pages.js';

const WEB_SCHEMES = ['http:', 'https:', 'mailto:'];
const MAX_DEPTH = 6;

// C0 controls survive an HTML parser only as character references (a raw
// carriage return becomes a line feed); NUL cannot be written at all.
// Tab and line feed read back as they are.
const CONTROLS = /[\x00-\x08\x0b-\x1f\x7f]/g;

/** Escapes untrusted text so that it reads back exactly, control characters included. */
export function escapeText(text) {
  return escapeHtml(text).replace(CONTROLS, (ch) => (ch === '\0' ? '' : '&#' + ch.charCodeAt(0) + ';'));
}


/** The address a web link may open, normalised, or null for any other scheme or no address. */
export function webAddress(href) {
  let url;
  try {
    url = new URL(String(href));
  } catch {
    return null;
  }
  return WEB_SCHEMES.includes(url.protocol) ? url.href : null;
}

function isPageIndex(value, count) {
  return Number.isInteger(value) && value >= 0 && value < count;
}

const finite = (value) => typeof value === 'number' && Number.isFinite(value);
const fraction = (value) => Math.min(1, Math.max(0, value));

// Short, fixed-precision numbers: a ten-thousandth of a page is under half a
// pixel even on a page 1000 px tall at four times zoom.
function num(value, digits) {
  return String(Number(value.toFixed(digits)));
}
const percent = (value) => num(value * 100, 2) + '%';

// A box clamped to the page, or null when it has no area or is not a box.
function pageBox({ x, y, w, h }) {
  if (![x, y, w, h].every(finite)) return null;
  const left = fraction(x);
  const top = fraction(y);
  const right = fraction(x + w);
  const bottom = fraction(y + h);
  if (right <= left || bottom <= top) return null;
  return { left, top, width: right - left, height: bottom - top };
}

// Runs are words or phrases in reading order; a space is added where the
// next run is a new word, so that copied text and the browser's find do not
// glue two words together.
function startsNewWord(run, next) {
  if (!next) return false;
  if (/\s$/.test(run.str) || /^\s/.test(next.str)) return false;
  const sameLine = Math.abs(next.y - run.y) < run.h / 2;
  return !sameLine || next.x - (run.x + run.w) > run.h * 0.15;
}

function textLayer(text, alt) {
  const runs = (Array.isArray(text) ? text : []).filter((run) => run && typeof run.str === 'string' &&
    [run.x, run.y, run.w, run.h].every(finite) && run.h > 0 && run.w >= 0);
  const out = [];
  let space = false;
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i];
    // A run of blanks only separates words; it has nothing to show or find.
    if (!run.str.trim()) {
      space = out.length > 0;
      continue;
    }
    if (space && out.length && !/\s<\/span>$/.test(out[out.length - 1])) {
      out[out.length - 1] = out[out.length - 1].replace(/<\/span>$/, ' </span>');
    }
    space = false;
    const next = runs.slice(i + 1).find((r) => r.str.trim()) || null;
    const tail = startsNewWord(run, next) ? ' ' : '';
    out.push('<span style="left:' + percent(fraction(run.x)) + ';top:' + percent(fraction(run.y)) +
      ';font-size:' + num(run.h, 4) + 'em" data-w="' + num(run.w, 4) + '">' + escapeText(run.str) + tail + '</span>');
  }
  if (!out.length) return '';
  // The image says only "Page N"; the words are read from this layer instead.
  return '<div class="page__text" role="group" aria-label="' + alt + '">' + out.join('') + '</div>';
}

function linkLayer(links, count) {
  const out = [];
  for (const link of Array.isArray(links) ? links : []) {
    const box = link && pageBox(link);
    if (!box) continue;
    const style = ' style="left:' + percent(box.left) + ';top:' + percent(box.top) +
      ';width:' + percent(box.width) + ';height:' + percent(box.height) + '"';
    if (link.href !== undefined) {
      const href = webAddress(link.href);
      if (!href) continue;
      const safe = escapeHtml(href);
      out.push('<a class="page__link" href="' + safe + '" draggable="false" target="_blank" rel="noopener noreferrer" aria-label="' +
        safe + '"' + style + '></a>');
    } else if (isPageIndex(link.page, count)) {
      out.push('<a class="page__link" href="' + pageAddress(link.page, count) + '" draggable="false" aria-label="Go to ' +
        altText(link.page, count).toLowerCase() + '"' + style + '></a>');
    }
  }
  return out.length ? '<div class="page__links">' + out.join('') + '</div>' : '';
}

/**
 * The layers to write inside page `index`'s element after its image, and
 * whether the image should be hidden from assistive technology because a
 * text layer reads the page instead.
 */
export function pageLayers(extra, index, count, alt) {
  if (!extra) return { markup: '', textual: false };
  const text = textLayer(extra.text, alt);
  return { markup: text + linkLayer(extra.links, count), textual: text !== '' };
}

/** The contents entries that can be written: a title and a page of this book. */
export function contentsEntries(contents, count) {
  return (Array.isArray(contents) ? contents : []).filter((entry) => entry &&
    typeof entry.title === 'string' && entry.title.trim() && isPageIndex(entry.page, count));
}

export const CONTENTS_BUTTON =
  '<button id="contents" class="contents-button" type="button" aria-haspopup="dialog" aria-expanded="false" ' +
  'aria-controls="contents-list" aria-label="Contents">&#9776;</button>';

/** The contents list, hidden until its button opens it; empty when there is no entry. */
export function contentsList(entries, count) {
  if (!entries.length) return '';
  const items = entries.map((entry) => {
    const depth = Math.min(MAX_DEPTH, Math.max(0, Number.isInteger(entry.depth) ? entry.depth : 0));
    const where = isBoard(entry.page, count) ? altText(entry.page, count) : String(entry.page);
    return '<li><a class="contents__entry" href="' + pageAddress(entry.page, count) + '"' +
      (depth ? ' style="padding-left:' + (14 + depth * 16) + 'px"' : '') + '><span class="contents__title">' +
      escapeText(entry.title.trim()) + '</span><span class="contents__page">' + where + '</span></a></li>';
  });
  return '<div id="contents-list" class="contents" role="dialog" aria-label="Contents" hidden>\n' +
    '<ul class="contents__list">\n' + items.join('\n') + '\n</ul>\n</div>\n';
}

/** True when `extras` carries anything a book would show. */
export function hasExtras(extras, count) {
  if (!extras) return false;
  if (contentsEntries(extras.contents, count).length) return true;
  return (Array.isArray(extras.pages) ? extras.pages : []).some((page) => page &&
    ((Array.isArray(page.text) && page.text.length) || (Array.isArray(page.links) && page.links.length)));
}
