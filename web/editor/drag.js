// Reordering by dragging thumbnails. The drag source is held by page id, and
// is cleared however the drag ends: at its own element, on the grid, or when
// a drag of files shows that the thumbnail drag is long over.
import { el } from './elements.js';
import { store } from './pages.js';
import { dropIndex } from './rules.js';
import { idOfThumb, thumbOf } from './grid.js';
import { platform } from './platform.js';

/** Page id of the thumbnail being dragged, or null while no thumbnail drag runs. */
let sourceId = null;
let draggedThumb = null;
let markedThumb = null;

function clearMarker() {
  markedThumb?.classList.remove('drop-before', 'drop-after');
  markedThumb = null;
}

function endDrag() {
  sourceId = null;
  clearMarker();
  draggedThumb?.classList.remove('is-dragging');
  draggedThumb = null;
}

/** Whether the pointer is strictly right of the thumbnail's horizontal middle. */
function dropsAfter(thumb, event) {
  const box = thumb.getBoundingClientRect();
  return event.clientX > box.left + box.width / 2;
}

/** Whether `event` belongs to a thumbnail drag that is under way. */
function isThumbDrag(event) {
  if (sourceId === null) return false;
  // Files come from outside: whatever drag set the source has ended unseen.
  if (platform.isFileDrag(event.dataTransfer)) {
    endDrag();
    return false;
  }
  return true;
}

function onDragStart(event) {
  const thumb = thumbOf(event.target);
  if (!thumb) return;
  endDrag();
  sourceId = idOfThumb(thumb);
  draggedThumb = thumb;
  event.dataTransfer.effectAllowed = 'move';
  event.dataTransfer.setData('text/plain', String(store.positionOf(sourceId)));
  // The end of the drag is told to the element it started from, wherever it
  // is by then, so it is heard there and not only on the grid.
  thumb.addEventListener('dragend', endDrag, { once: true });
  // Dimmed a frame later, so the drag image the browser takes is not dimmed too.
  requestAnimationFrame(() => {
    if (draggedThumb === thumb) thumb.classList.add('is-dragging');
  });
}

function onDragOver(event) {
  if (!isThumbDrag(event)) return;
  event.preventDefault();
  const thumb = thumbOf(event.target);
  const side = thumb && (dropsAfter(thumb, event) ? 'drop-after' : 'drop-before');
  if (thumb === markedThumb && thumb?.classList.contains(side)) return;
  clearMarker();
  if (!thumb) return;
  thumb.classList.add(side);
  markedThumb = thumb;
}

function onDrop(event) {
  if (!isThumbDrag(event)) return;
  event.preventDefault();
  const thumb = thumbOf(event.target);
  const from = store.positionOf(sourceId);
  endDrag();
  if (!thumb || from < 0) return;
  const onto = store.positionOf(idOfThumb(thumb));
  store.move(from, dropIndex(onto, dropsAfter(thumb, event)));
}

export function bindDrag() {
  el.grid.addEventListener('dragstart', onDragStart);
  el.grid.addEventListener('dragover', onDragOver);
  el.grid.addEventListener('drop', onDrop);
  el.grid.addEventListener('dragend', endDrag);
}
