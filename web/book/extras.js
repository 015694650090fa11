// The markup a book carries for what its PDFs had: each page's links as
// hotspots, and the contents list (the text travels as data, text-data.js).
// Every string here comes from someone else's PDF, so text is written
// only escaped and a link only when it parses to an allowed address.
import { escapeHtml } from './escape.js';
import { finite, fraction, percent } from './fractions.js';
import { altText, isBoard, pageAddress } from './pages.js';

const WEB_SCHEMES = ['http:', 'https:', 'mailto:'];
const MAX_DEPTH = 6;
// A screen reader reads a link's label whole: a long address is cut here.
const LABEL_MAX = 64;
// The reader draws a long contents list a chunk at a time, as it comes into view.
const CONTENTS_CHUNK = 50;

// C0 controls survive an HTML parser only as character references (a raw
// carriage return becomes a line feed); NUL cannot be written at all.
// Tab and line feed read back as they are.
const CONTROLS = /[\x00-\x08\x0b-\x1f\x7f]/g;

/** Escapes untrusted text so that it reads back exactly, control characters included. */
function escapeText(text) {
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

/**
 * What a web link (an address from `webAddress`) is called to assistive
 * technology: its host and the start of its path, or the mail address.
 * A normalised address is ASCII, so cutting it splits no character.
 */
export function linkLabel(href) {
  const url = new URL(href);
  const rest = url.pathname + url.search;
  const label = url.protocol === 'mailto:' ? 'Email ' + url.pathname : url.host + (rest === '/' ? '' : rest);
  return label.length > LABEL_MAX ? label.slice(0, LABEL_MAX - 1) + '\u2026' : label;
}

function isPageIndex(value, count) {
  return Number.isInteger(value) && value >= 0 && value < count;
}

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

/**
 * The hotspots of page `alt`'s links. They are one stop for Tab, however
 * many there are: the first takes the stop, and the reader moves it with
 * the arrow keys (links.js).
 */
export function linkLayer(links, count, alt) {
  const out = [];
  for (const link of Array.isArray(links) ? links : []) {
    const box = link && pageBox(link);
    if (!box) continue;
    const style = ' style="left:' + percent(box.left) + ';top:' + percent(box.top) +
      ';width:' + percent(box.width) + ';height:' + percent(box.height) + '"';
    const stop = out.length ? ' tabindex="-1"' : '';
    if (link.href !== undefined) {
      const href = webAddress(link.href);
      if (!href) continue;
      out.push('<a class="page__link" href="' + escapeHtml(href) + '" draggable="false" target="_blank" rel="noopener noreferrer" aria-label="' +
        escapeHtml(linkLabel(href)) + '"' + stop + style + '></a>');
    } else if (isPageIndex(link.page, count)) {
      out.push('<a class="page__link" href="' + pageAddress(link.page, count) + '" draggable="false" aria-label="Go to ' +
        altText(link.page, count).toLowerCase() + '"' + stop + style + '></a>');
    }
  }
  if (!out.length) return '';
  return '<div class="page__links" role="toolbar" aria-orientation="vertical" aria-label="Links on ' +
    alt.toLowerCase() + '">' + out.join('') + '</div>';
}

/** The contents entries that can be written: a title and a page of this book. */
export function contentsEntries(contents, count) {
  return (Array.isArray(contents) ? contents : []).filter((entry) => entry &&
    typeof entry.title === 'string' && entry.title.trim() && isPageIndex(entry.page, count));
}

export const CONTENTS_BUTTON =
  '<button id="contents" class="contents-button" type="button" aria-haspopup="dialog" aria-expanded="false" ' +
  'aria-controls="contents-list" aria-label="Contents">&#9776;</button>';

/**
 * The contents list, hidden until its button opens it; empty when there is
 * no entry. Entries keep their order and their levels, each at most one
 * below the entry before it, so that the list always nests.
 */
export function contentsList(entries, count) {
  if (!entries.length) return '';
  const items = [];
  let depth = -1;
  for (const entry of entries) {
    const wanted = Number.isInteger(entry.depth) ? entry.depth : 0;
    depth = Math.min(MAX_DEPTH, depth + 1, Math.max(0, wanted));
    const where = isBoard(entry.page, count) ? altText(entry.page, count) : String(entry.page);
    items.push('<div class="contents__item" role="listitem" aria-level="' + (depth + 1) + '" aria-posinset="' +
      (items.length + 1) + '" aria-setsize="' + entries.length + '"><a class="contents__entry" href="' +
      pageAddress(entry.page, count) + '"' + (depth ? ' style="padding-left:' + (14 + depth * 16) + 'px"' : '') +
      '><span class="contents__title">' + escapeText(entry.title.trim()) + '</span><span class="contents__page">' +
      where + '</span></a></div>');
  }
  const chunks = [];
  for (let i = 0; i < items.length; i += CONTENTS_CHUNK) {
    chunks.push('<div class="contents__chunk">\n' + items.slice(i, i + CONTENTS_CHUNK).join('\n') + '\n</div>');
  }
  return '<div id="contents-list" class="contents" role="dialog" aria-label="Contents" hidden>\n' +
    '<div class="contents__list" role="list">\n' + chunks.join('\n') + '\n</div>\n</div>\n';
}

/** True when `extras` carries anything a book would show. */
export function hasExtras(extras, count) {
  if (!extras) return false;
  if (contentsEntries(extras.contents, count).length) return true;
  return (Array.isArray(extras.pages) ? extras.pages : []).some((page) => page &&
    ((Array.isArray(page.text) && page.text.length) || (Array.isArray(page.links) && page.links.length)));
}
