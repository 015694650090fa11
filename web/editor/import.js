// Files become pages: the three pickers, drops anywhere on the window (and,
// inside the host, drops the host hands over), and the batch import itself.
import { el } from './elements.js';
import { store, takeNextId } from './pages.js';
import { setBusy, setStatus } from './feedback.js';
import { countPhrase, defaultTitle, isImage, isPdf, sortByName } from './rules.js';
import { importPdf } from './pdf-import.js';
import { platform } from './platform.js';

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

async function measure(src) {
  const image = new Image();
  image.src = src;
  try {
    await image.decode();
  } catch {
    throw new Error('Could not decode image');
  }
  return { width: image.naturalWidth, height: image.naturalHeight };
}

/** Image files as page records in name order, read and measured one at a time and kept exactly as read. */
export async function readImages(files) {
  const pages = [];
  for (const file of sortByName(files)) {
    const src = await readAsDataUrl(file);
    const { width, height } = await measure(src);
    pages.push({ id: takeNextId(), name: file.name, src, width, height });
  }
  return pages;
}

/**
 * Imports any list of files as one batch: PDFs first, then images in name
 * order, all appended at the end of the book. A batch that fails adds nothing.
 */
export async function importFiles(fileList) {
  const files = Array.from(fileList);
  const pdfs = files.filter(isPdf);
  const images = files.filter(isImage);
  const skipped = files.length - pdfs.length - images.length;
  if (pdfs.length === 0 && images.length === 0) {
    setStatus(files.length > 0 ? 'Only PNG, JPG or PDF files can be used.' : '', 'error');
    return;
  }
  try {
    const batch = [];
    for (const pdf of pdfs) {
      const pages = await importPdf(pdf, (page, pageCount) => {
        setBusy('Importing PDF…', `${pdf.name} · page ${page} of ${pageCount}`);
      });
      batch.push(...pages);
    }
    if (images.length > 0) {
      setBusy('Importing images…', countPhrase(images.length, 'image'));
      batch.push(...await readImages(images));
    }
    // Only the first batch of a book, and only an untouched title field ("  " counts as typed).
    if (store.pages.length === 0 && el.title.value === '') {
      el.title.value = defaultTitle(pdfs[0] ?? images[0]);
    }
    store.add(batch);
    setStatus(skipped > 0 ? `Skipped ${countPhrase(skipped, 'file')} that were not PNG, JPG or PDF.` : '');
  } catch (error) {
    console.error(error);
    setStatus(`Could not read that file: ${error?.message ?? error}`, 'error');
  } finally {
    setBusy();
  }
}

/** Imports a picker's choice, then clears it so that the same choice again counts as new. */
function importFromInput(input) {
  const files = Array.from(input.files);
  importFiles(files);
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

function onWindowDrop(event) {
  if (!hasFiles(event)) return;
  event.preventDefault();
  dragTargets.clear();
  el.dropzone.classList.remove('is-over');
  // Inside the host the drop event carries no files; they come through onHostFiles.
  const files = platform.droppedFiles(event.dataTransfer);
  if (!files) return;
  files.then(importFiles, (error) => {
    // A folder that cannot be walked abandons the drop without a message.
    console.error(error);
  });
}

/**
 * Files the host hands over from a drop. Copied without their relative
 * paths, so that a dropped folder suggests no title, like a browser drop.
 */
function onHostFiles(files) {
  dragTargets.clear();
  el.dropzone.classList.remove('is-over');
  importFiles(files.map((file) => new File([file], file.name, { type: file.type, lastModified: file.lastModified })));
}

function pickFolder() {
  platform.beforeFolderChoice();
  el.inputFolder.click();
}

export function bindImport() {
  el.pickFiles.addEventListener('click', () => el.inputFiles.click());
  el.addMore.addEventListener('click', () => el.inputFiles.click());
  el.pickPdf.addEventListener('click', () => el.inputPdf.click());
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
