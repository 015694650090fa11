// The markup of the reader's tools a book can be made with: the full-screen
// button, the page overview (its button, and a hidden panel with the grid
// of small pictures, each picture's address set aside until its tile comes
// near view), and the go-to-page field over the page indicator. Each is written only when its option is on;
// the reader's parts of the same names (reader/) bring them to life.
import { escapeHtml } from './escape.js';
import { altText, isBoard } from './pages.js';

const icon = (paths) => '<svg class="tool-icon" viewBox="0 0 24 24" width="20" height="20" aria-hidden="true" ' +
  'focusable="false">' + paths + '</svg>';

// Hidden until the reader finds a Fullscreen API it may use: an iPhone has
// none, and a frame may not allow it.
export const FULL_SCREEN_BUTTON =
  '<button id="fullscreen" class="fullscreen-button" type="button" aria-pressed="false" aria-label="Full screen" ' +
  'title="Full screen (F)" hidden>' +
  icon('<path class="fullscreen-button__enter" d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/>' +
    '<path class="fullscreen-button__leave" d="M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5"/>') +
  '</button>';

export const OVERVIEW_BUTTON =
  '<button id="overview" class="overview-button" type="button" aria-haspopup="dialog" aria-expanded="false" ' +
  'aria-controls="overview-panel" aria-label="Page overview" title="Page overview">' +
  icon('<path d="M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h6v6h-6z"/>') +
  '</button>';

// Stands before the indicator, which it hides from sight but not from
// screen readers: the indicator still announces each turn.
export const GO_TO_PAGE_FIELD =
  '<span class="goto"><input id="goto" class="goto__field" type="text" autocomplete="off" spellcheck="false" ' +
  'enterkeyhint="go" aria-label="Page: type a page number, cover or back, then Enter" title="Go to page">' +
  '<span id="goto-hint" class="goto__hint" role="alert" hidden></span></span>';

/**
 * The overview's panel for a book of `pages` (their sources): a grid of
 * every page's small picture from `pictures` (one data URL per page, or
 * true to show the pages themselves), labelled as the indicator counts.
 */
export function overviewPanel(pictures, pages) {
  const count = pages.length;
  const tiles = [];
  for (let i = 0; i < count; i++) {
    const own = Array.isArray(pictures) ? pictures[i] : null;
    const src = typeof own === 'string' && own ? escapeHtml(own) : pages[i];
    const name = altText(i, count);
    tiles.push('<li><button class="overview__page" type="button" tabindex="-1" data-index="' + i +
      '" aria-label="' + name + '"><img class="overview__picture" draggable="false" decoding="async" alt="" data-src="' +
      src + '"><span class="overview__label" aria-hidden="true">' + (i === 0 || isBoard(i, count) ? name : i) +
      '</span></button></li>');
  }
  return '<div id="overview-panel" class="overview" role="dialog" aria-modal="true" aria-labelledby="overview-title" hidden>\n' +
    '<div class="overview__bar"><h2 id="overview-title" class="overview__title">Pages</h2>' +
    '<button id="overview-close" class="overview__close" type="button" aria-label="Close the overview">&#215;</button></div>\n' +
    '<ol id="overview-grid" class="overview__grid">\n' + tiles.join('\n') + '\n</ol>\n</div>\n';
}
