// Where batches come from: the three pickers, drops anywhere on the window
// (inside the host, the host hands the dropped files over), and files the
// host was asked to open from its command line. Each source makes a batch
// (import-batch.js) and hands it to the import.
import { el } from './elements.js';
import { importBatch } from './import.js';
import { batchOfFiles } from './import-batch.js';
import { platform } from './platform.js';
import { renderers } from './pdf/renderers.js';

/** Imports a picker's choice, then clears it so that the same choice again counts as new. */
function importFromInput(input) {
  importBatch(batchOfFiles(input.files, { chosen: true }));
  input.value = '';
}

function hasFiles(event) {
  return platform.isFileDrag(event.dataTransfer);
}

function onWindowDragOver(event) {
  // Thumbnail moves and dragged text are left to others.
  if (!hasFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  el.dropzone.classList.add('is-over');
}

// The elements a drag of files is in. Moving from one element to another
// fires a leave as well, and WebKit names no related target for it, so the
// drag has left the window only when it is in no element at all.
const dragTargets = new Set();

// WebKit may send no drag over until the pointer moves on, so entering lights the zone too.
function onWindowDragEnter(event) {
  if (!hasFiles(event)) return;
  // Files are on their way: the PDF renderers get ready while the user aims.
  if (dragTargets.size === 0) renderers.warm();
  dragTargets.add(event.target);
  onWindowDragOver(event);
}

function onWindowDragLeave(event) {
  dragTargets.delete(event.target);
  for (const target of dragTargets) {
    if (!target.isConnected) dragTargets.delete(target);
  }
  // A related target is another element of the window the drag moved to.
  if (event.relatedTarget === null && dragTargets.size === 0) el.dropzone.classList.remove('is-over');
}

function dropEnded() {
  dragTargets.clear();
  el.dropzone.classList.remove('is-over');
}

function onWindowDrop(event) {
  if (!hasFiles(event)) return;
  event.preventDefault();
  dropEnded();
  // Inside the host the drop event carries no files; they come through onHostFiles.
  const entries = platform.droppedFiles(event.dataTransfer);
  if (!entries) return;
  entries.then((list) => importBatch({ entries: list, folder: null }), (error) => {
    // A folder that cannot be walked abandons the drop without a message.
    console.error(error);
  });
}

/**
 * Files the host hands over: a drop (a dropped folder suggests no title,
 * as in a browser), or one argument of its command line (a folder given
 * there names the book, as a chosen one does). The batches of one launch
 * share its `handOver`, so that their messages are told together.
 */
function onHostFiles(files, { opened, handOver }) {
  if (!opened) dropEnded();
  importBatch({ ...batchOfFiles(files, { chosen: opened }), handOver });
}

/** Opens a file picker; the PDF renderers get ready while the user chooses. */
function pick(input) {
  input.click();
  renderers.warm();
}

/** "Choose Files" (also Ctrl+O). */
export function pickFiles() {
  pick(el.inputFiles);
}

function pickFolder() {
  platform.beforeFolderChoice();
  pick(el.inputFolder);
}

export function bindImport() {
  el.pickFiles.addEventListener('click', pickFiles);
  el.addMore.addEventListener('click', pickFiles);
  el.pickPdf.addEventListener('click', () => pick(el.inputPdf));
  el.pickFolder.addEventListener('click', pickFolder);
  for (const input of [el.inputFiles, el.inputFolder, el.inputPdf]) {
    input.addEventListener('change', () => importFromInput(input));
  }
  window.addEventListener('dragenter', onWindowDragEnter);
  window.addEventListener('dragover', onWindowDragOver);
  window.addEventListener('dragleave', onWindowDragLeave);
  window.addEventListener('drop', onWindowDrop);
  platform.onDeliveredFiles(onHostFiles);
}
