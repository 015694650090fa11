// The editor view's workspace: the page grid, selection, removal, reordering
// by drag, the cover choice, the book information, "Start Over" and the keys.
import { el } from './elements.js';
import { pageList } from './pages.js';
import { setStatus } from './feedback.js';
import {
  countPhrase, coverOptionText, dropIndex, estimateSizeText, estimateTotal, hasBackCover,
  moveItem, pageDescription,
} from './rules.js';
import { closePreview, isPreviewOpen } from './preview.js';
import { buildBookDocument } from '../book/generator.js';

const UNTITLED = 'Untitled book';
const ODD_COUNT_NOTE = 'With an odd page count the last page sits in the final spread instead of standing alone.';

/** Id of the selected page, or null. Held by id so it follows its page through every move. */
let selectedId = null;
/** Position of the thumbnail being dragged, or null while no thumbnail drag runs. */
let dragSource = null;
/** Length of an empty book, measured once on first use. */
let estimateBase = null;

/** The title as shown in the editor: trimmed, or "Untitled book". */
export function displayTitle() {
  return el.title.value.trim() || UNTITLED;
}

export function estimateSize() {
  // A whole generated document is costly, and its length never changes.
  estimateBase ??= buildBookDocument({ title: '', pages: [], ratio: 1, sound: false, poweredBy: true }).length;
  const total = estimateTotal(estimateBase, pageList.map((page) => page.src), el.sound.checked);
  return estimateSizeText(total, el.phone.checked);
}

function buildThumb(page, position, count) {
  const thumb = document.createElement('li');
  thumb.className = 'thumb';
  if (position === 0) thumb.classList.add('thumb--cover');
  const isBack = position === count - 1 && hasBackCover(count);
  if (isBack) thumb.classList.add('thumb--back');
  if (page.id === selectedId) thumb.classList.add('is-selected');
  thumb.draggable = true;
  thumb.tabIndex = 0;
  thumb.dataset.index = String(position);
  thumb.title = page.name;

  const handle = document.createElement('span');
  handle.className = 'thumb__handle';
  handle.textContent = '⋮⋮';
  handle.setAttribute('aria-hidden', 'true');

  const image = document.createElement('img');
  image.className = 'thumb__image';
  image.decoding = 'async';
  image.draggable = false;
  image.alt = page.name;
  image.src = page.src;

  const label = document.createElement('span');
  label.className = 'thumb__label';
  label.textContent = String(position + 1);

  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'thumb__remove';
  remove.textContent = '×';
  remove.setAttribute('aria-label', `Remove ${pageDescription(position, count)}`);

  thumb.append(handle, image, label, remove);
  if (position === 0 || isBack) {
    const badge = document.createElement('span');
    badge.className = isBack ? 'thumb__badge thumb__badge--back' : 'thumb__badge';
    badge.textContent = isBack ? 'Back cover' : 'Cover';
    thumb.append(badge);
  }
  return thumb;
}

function renderCoverChoice() {
  const options = pageList.map((page, position) => new Option(coverOptionText(position, page.name), String(position)));
  el.cover.replaceChildren(...options);
  el.cover.value = '0';
}

/** Redraws the view, the grid, the cover choice and the information from the page list. */
export function renderPages() {
  const hasPages = pageList.length > 0;
  el.welcome.hidden = hasPages;
  el.editor.hidden = !hasPages;
  if (!hasPages) return;
  const count = pageList.length;
  el.grid.replaceChildren(...pageList.map((page, position) => buildThumb(page, position, count)));
  renderCoverChoice();
  renderInfo();
}

/** Refreshes the top bar's title and count and the book information. */
export function renderInfo() {
  const count = pageList.length;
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

/** Removes the page at `position`; a removed selected page hands the selection to its successor. */
export function removePage(position) {
  const [removed] = pageList.splice(position, 1);
  if (removed && removed.id === selectedId) {
    const next = pageList[Math.min(position, pageList.length - 1)];
    selectedId = next ? next.id : null;
  }
  renderPages();
}

/** "Start Over": an empty book; the switches keep their states and page ids keep counting. */
export function reset() {
  pageList.length = 0;
  selectedId = null;
  el.title.value = '';
  setStatus('');
  renderPages();
}

function thumbOf(target) {
  return target instanceof Element ? target.closest('.thumb') : null;
}

function positionOf(thumb) {
  return Number(thumb.dataset.index);
}

function onGridClick(event) {
  const thumb = thumbOf(event.target);
  if (!thumb) return;
  // Removing never selects.
  if (event.target.closest('.thumb__remove')) {
    event.stopPropagation();
    removePage(positionOf(thumb));
    return;
  }
  const page = pageList[positionOf(thumb)];
  if (!page) return;
  selectedId = page.id;
  // Moved at once; a full re-render would rebuild hundreds of thumbnails for one class.
  for (const selected of el.grid.querySelectorAll('.thumb.is-selected')) selected.classList.remove('is-selected');
  thumb.classList.add('is-selected');
}

function clearDropMarkers() {
  for (const marked of el.grid.querySelectorAll('.drop-before, .drop-after')) {
    marked.classList.remove('drop-before', 'drop-after');
  }
}

/** Whether the pointer is strictly right of the thumbnail's horizontal middle. */
function dropsAfter(thumb, event) {
  const box = thumb.getBoundingClientRect();
  return event.clientX > box.left + box.width / 2;
}

function onDragStart(event) {
  const thumb = thumbOf(event.target);
  if (!thumb) return;
  dragSource = positionOf(thumb);
  event.dataTransfer.effectAllowed = 'move';
  event.dataTransfer.setData('text/plain', String(dragSource));
  // Dimmed a frame later, so the drag image the browser takes is not dimmed too.
  requestAnimationFrame(() => thumb.classList.add('is-dragging'));
}

function onDragOver(event) {
  if (dragSource === null) return;
  event.preventDefault();
  clearDropMarkers();
  const thumb = thumbOf(event.target);
  if (thumb) thumb.classList.add(dropsAfter(thumb, event) ? 'drop-after' : 'drop-before');
}

function onDrop(event) {
  if (dragSource === null) return;
  event.preventDefault();
  const thumb = thumbOf(event.target);
  if (thumb) {
    const moved = moveItem(pageList, dragSource, dropIndex(positionOf(thumb), dropsAfter(thumb, event)));
    pageList.splice(0, pageList.length, ...moved);
  }
  dragSource = null;
  renderPages();
}

function onDragEnd() {
  dragSource = null;
  clearDropMarkers();
  for (const dragged of el.grid.querySelectorAll('.is-dragging')) dragged.classList.remove('is-dragging');
}

function onCoverChange() {
  const position = Number(el.cover.value);
  if (!(position > 0)) return;
  const [cover] = pageList.splice(position, 1);
  pageList.unshift(cover);
  renderPages();
}

/** Keys that Delete and Backspace must never act from: text fields, switches, drop-downs. */
function isFormControl(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement
    || target instanceof HTMLTextAreaElement;
}

function onKeyDown(event) {
  // An open dialog owns the keyboard: its Escape closes only the dialog, and
  // Delete must never remove a page hidden behind it.
  if (document.querySelector('dialog[open]')) return;
  if (event.key === 'Escape' && isPreviewOpen()) {
    closePreview();
    return;
  }
  if (event.key !== 'Delete' && event.key !== 'Backspace') return;
  if (el.editor.hidden || selectedId === null || isFormControl(event.target)) return;
  const position = pageList.findIndex((page) => page.id === selectedId);
  if (position < 0) return;
  event.preventDefault();
  removePage(position);
  // Keeps repeated presses working through the pages.
  el.grid.querySelector('.thumb.is-selected')?.focus();
}

export function bindWorkspace() {
  el.grid.addEventListener('click', onGridClick);
  el.grid.addEventListener('dragstart', onDragStart);
  el.grid.addEventListener('dragover', onDragOver);
  el.grid.addEventListener('drop', onDrop);
  el.grid.addEventListener('dragend', onDragEnd);
  el.cover.addEventListener('change', onCoverChange);
  el.title.addEventListener('input', renderInfo);
  el.sound.addEventListener('change', renderInfo);
  el.phone.addEventListener('change', renderInfo);
  el.reset.addEventListener('click', reset);
  document.addEventListener('keydown', onKeyDown);
}
