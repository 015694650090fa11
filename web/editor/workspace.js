// The editor's views drawn from the page store: welcome or editor, the grid,
// the cover choice, the book information and the undo buttons; and the
// workspace's own actions: selecting, removing, "Start Over", undo and redo.
import { el } from './elements.js';
import { store } from './pages.js';
import { setStatus } from './feedback.js';
import { countPhrase, estimateSizeText, estimateTotal, hasBackCover } from './rules.js';
import { bindOptions, displayTitle, optionStates, rawTitle } from './settings.js';
import {
  changesEstimate, estimateAdded, estimateIsUpperBound, generatorOptions, initialStates,
} from './book-options.js';
import { idOfThumb, markSelected, renderGrid, thumbOf, thumbOfId } from './grid.js';
import { renderCoverChoice } from './cover-choice.js';
import { buildBookDocument } from '../book/generator.js';

const ODD_COUNT_NOTE = 'With an odd page count the last page sits in the final spread instead of standing alone.';
const PICKERS = '#add-more, #pick-files, #pick-folder, #pick-pdf';

/** Length of an empty book with every option as in a new editor, measured once on first use. */
let estimateBase = null;

export function estimateSize() {
  // A whole generated document is costly, and its length never changes.
  estimateBase ??= buildBookDocument({ title: '', pages: [], ratio: 1, ...generatorOptions(initialStates(), []) }).length;
  const { pages } = store;
  const states = optionStates();
  const total = estimateTotal(estimateBase, pages.map((page) => page.src), estimateAdded(states, pages));
  return estimateSizeText(total, estimateIsUpperBound(states));
}

function renderHistory() {
  el.undo.disabled = !store.canUndo;
  el.redo.disabled = !store.canRedo;
  el.welcomeUndo.hidden = !store.canUndo;
}

/** Redraws the views, the grid, the cover choice and the information from the store. */
export function renderPages() {
  const { pages } = store;
  const hasPages = pages.length > 0;
  el.welcome.hidden = hasPages;
  el.editor.hidden = !hasPages;
  renderHistory();
  // The hidden editor keeps its grid, so that undoing "Start Over" finds its thumbnails still there.
  if (!hasPages) return;
  renderGrid(pages, store.selectedId);
  renderCoverChoice(pages);
  renderInfo();
}

/** Refreshes the top bar's title and count and the book information. */
export function renderInfo() {
  const count = store.pages.length;
  el.bookName.textContent = displayTitle();
  el.bookCount.textContent = countPhrase(count, 'page');
  el.sumPages.textContent = String(count);
  el.sumCover.textContent = 'Page 1';
  if (hasBackCover(count)) {
    el.sumBack.textContent = `Page ${count}`;
    el.sumBack.removeAttribute('title');
  } else {
    el.sumBack.textContent = 'None (odd count)';
    el.sumBack.title = ODD_COUNT_NOTE;
  }
  el.sumSize.textContent = estimateSize();
}

/** Whether the keyboard focus has nowhere useful to be: on nothing, in a hidden view, or on a picker. */
function focusIsIdle() {
  const active = document.activeElement;
  return !active || active === document.body || active.closest('[hidden]') !== null || active.matches(PICKERS);
}

/** After an import, the focus goes to its first page unless the user is busy elsewhere. */
function focusImported(added) {
  if (el.editor.inert || document.querySelector('dialog[open]') || !focusIsIdle()) return;
  thumbOfId(added[0].id)?.focus();
}

/** After undo or redo, a focus left on a thumbnail that went away goes to the selected page. */
function keepFocus() {
  const active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  const selected = thumbOfId(store.selectedId);
  if (selected && !el.editor.hidden) selected.focus();
}

function onStoreChange(change) {
  // Undoing "Start Over" gives back the title it cleared.
  if (change.title !== undefined) el.title.value = change.title;
  if (change.kind === 'select') {
    markSelected(store.pages, store.selectedId);
    return;
  }
  renderPages();
  if (change.kind === 'add') focusImported(change.added);
  if (change.kind === 'undo' || change.kind === 'redo') keepFocus();
}

/** Removes the page at `position` and puts the focus (with `focusOptions`) on the page that takes its place. */
export function removePage(position, focusOptions = {}) {
  store.remove(position);
  const { pages } = store;
  const next = pages[Math.min(position, pages.length - 1)];
  if (next) thumbOfId(next.id)?.focus(focusOptions);
}

/** "Start Over": an empty book; the switches keep their states and page ids keep counting. Undo brings it back. */
export function reset() {
  const title = rawTitle();
  el.title.value = '';
  setStatus('');
  store.reset(title);
}

export function undo() {
  store.undo();
}

export function redo() {
  store.redo();
}

function onGridClick(event) {
  const thumb = thumbOf(event.target);
  if (!thumb) return;
  const position = store.positionOf(idOfThumb(thumb));
  if (position < 0) return;
  // Removing never selects.
  if (event.target.closest('.thumb__remove')) {
    event.stopPropagation();
    removePage(position);
    return;
  }
  store.select(idOfThumb(thumb));
}

export function bindWorkspace() {
  store.subscribe(onStoreChange);
  el.grid.addEventListener('click', onGridClick);
  el.title.addEventListener('input', renderInfo);
  bindOptions((id) => {
    if (changesEstimate(id)) renderInfo();
  });
  el.reset.addEventListener('click', reset);
  el.undo.addEventListener('click', undo);
  el.redo.addEventListener('click', redo);
  el.welcomeUndo.addEventListener('click', undo);
}
