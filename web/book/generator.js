// Builds the book document: one self-contained HTML text holding the pages,
// the page-turn engine, the reader and, optionally, the page-turn sound.
// Runs in the editor page and in Node alike, so it uses no platform APIs.
import {
  ENGINE_SOURCE, ENGINE_STYLESHEET, ENGINE_LICENSE, READER_PARTS, READER_STYLESHEET,
  SCRIPT_HASHES, SOUND_SCRIPT, SOUND_CLIP_BASE64, SYMBOL_DATA_URL,
} from './generated/texts.js';
import { escapeHtml, breakStyleEndTags, commentSafe } from './escape.js';
import { bookPolicy, readerKey, readerScript, scriptElement, soundSource, toolStyles } from './scripts.js';
import { altText, isBoard } from './pages.js';
import { CONTENTS_BUTTON, contentsEntries, contentsList, hasExtras, linkLayer } from './extras.js';
import { pageRuns, textBlock } from './text-data.js';
import { SEARCH_BUTTON, SEARCH_PANEL } from './search-markup.js';
import { FULL_SCREEN_BUTTON, GO_TO_PAGE_FIELD, OVERVIEW_BUTTON, overviewPanel } from './tools.js';
import { recordBlock } from './record.js';

export { altText, isBoard };

export const DEFAULT_TITLE = 'Flipbook';

// The constant texts are prepared once per load; every book reuses them.
const STYLE_TEXT = breakStyleEndTags(ENGINE_STYLESHEET) + '\n' + breakStyleEndTags(READER_STYLESHEET) + '\n';
const ENGINE_SCRIPT = scriptElement(ENGINE_SOURCE);
const SOUND_BLOCK = scriptElement(soundSource(SOUND_CLIP_BASE64, SOUND_SCRIPT));
const ENGINE_NOTICE = [
  '<!--',
  'StPageFlip 2.0.7, the page-turn engine in this flipbook.',
  '',
  commentSafe(ENGINE_LICENSE),
  '-->',
].join('\n');
const CREDIT =
  '<p class="loader__brand"><img src="' + SYMBOL_DATA_URL + '" alt="">Powered by <b>Vellumo</b></p>';
const MUTE_BUTTON =
  '<button id="mute" class="mute" type="button" aria-pressed="false" aria-label="Turn page sound off">&#128266;</button>';

/**
 * The policy of a book with or without sound whose reader was made with
 * `options` (`text`: the book carries text): only the book's own scripts
 * run, by their hashes, so that no text from a title or a PDF can ever
 * become a script.
 */
export function bookCsp(options = {}) {
  const hashes = [SCRIPT_HASHES.engine];
  if (options.sound) hashes.push(SCRIPT_HASHES.sound);
  hashes.push(SCRIPT_HASHES.reader[readerKey(READER_PARTS, options)]);
  return bookPolicy(hashes);
}

/**
 * Returns the whole book document for `options` ({ title, pages, ratio, sound,
 * poweredBy, extras, fullScreen, overview, goToPage, rightToLeft, record })
 * as one string; the same options always give the same text. `extras` adds
 * what the pages' PDFs had (text, links, contents); `overview` is each
 * page's small picture (or true for the pages themselves); `rightToLeft`
 * makes a book that reads from right to left; `record` is what the editor
 * keeps in the book to open it again (record.js). A book without them is
 * exactly the plain document.
 */
export function buildBookDocument(options) {
  const {
    title, pages, ratio, sound = false, poweredBy = true, extras = null,
    fullScreen = false, overview = false, goToPage = false, rightToLeft = false, record = null,
  } = options;
  const count = pages.length;
  const withExtras = hasExtras(extras, count);
  const contents = withExtras ? contentsEntries(extras.contents, count) : [];
  const extraPages = withExtras && Array.isArray(extras.pages) ? extras.pages : [];
  const runs = withExtras ? pages.map((_, i) => pageRuns(extraPages[i]?.text)) : [];
  // The reader's text tools come with the text, whatever the options say.
  const tools = { ...options, text: runs.some((list) => list.length) };
  const name = escapeHtml(title ? String(title) : DEFAULT_TITLE);
  const out = [
    '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n',
    '<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">\n',
    '<meta http-equiv="Content-Security-Policy" content="', bookCsp(tools), '">\n',
    '<title>', name, '</title>\n',
    '<link rel="icon" href="data:,">\n',
    recordBlock(record),
    '<style>\n', STYLE_TEXT, breakStyleEndTags(toolStyles(READER_PARTS, options)), '</style>\n',
    '</head>\n<body>\n',
    '<div class="loader" role="status" aria-label="Loading ', name, '">\n',
    '<p class="loader__title">', name, '</p>\n',
    '<div class="loader__track">\n<div id="loader-fill" class="loader__fill"></div>\n</div>\n',
  ];
  if (poweredBy) out.push(CREDIT, '\n');
  out.push(
    '</div>\n<main class="stage">\n<div id="zoom" class="zoom">\n',
    '<div id="book" class="book" data-ratio="', Number(ratio).toFixed(6), '" aria-label="', name, '">\n',
  );
  // Page sources go straight into the parts list: a 300-page book is over a
  // hundred megabytes, so it is copied once, by the final join, and never scanned.
  for (let i = 0; i < count; i++) {
    if (i > 0) out.push('\n');
    const alt = altText(i, count);
    out.push(
      isBoard(i, count) ? '<div class="page page--cover" data-density="hard">' : '<div class="page">',
      // A page with text is read from its text layer; the picture says only "Page N".
      '<img class="page__art" draggable="false" alt="', alt, withExtras && runs[i].length ? '" aria-hidden="true' : '',
      '" src="', pages[i], '">', withExtras ? linkLayer(extraPages[i]?.links, count, alt) : '', '</div>',
    );
  }
  // The controls of a right-to-left book run from right to left, and their
  // arrows point the way it reads.
  out.push('\n</div>\n</div>\n</main>\n<nav class="controls"', rightToLeft ? ' dir="rtl"' : '', '>\n');
  if (overview) out.push(OVERVIEW_BUTTON, '\n');
  if (contents.length) out.push(CONTENTS_BUTTON, '\n');
  if (tools.text) out.push(SEARCH_BUTTON, '\n');
  out.push('<button id="prev" type="button" aria-label="Previous page">&#8249;</button>\n');
  if (goToPage) out.push(GO_TO_PAGE_FIELD, '\n');
  out.push(
    '<span id="indicator" class="indicator" aria-live="polite"></span>\n',
    '<button id="next" type="button" aria-label="Next page">&#8250;</button>\n',
  );
  if (sound) out.push(MUTE_BUTTON, '\n');
  if (fullScreen) out.push(FULL_SCREEN_BUTTON, '\n');
  out.push('</nav>\n', contentsList(contents, count));
  if (overview) out.push(overviewPanel(overview, pages));
  if (tools.text) out.push(SEARCH_PANEL, textBlock(runs));
  out.push(ENGINE_NOTICE, '\n', ENGINE_SCRIPT);
  if (sound) out.push(SOUND_BLOCK);
  out.push(scriptElement(readerScript(READER_PARTS, tools)), '</body>\n</html>\n');
  return out.join('');
}
