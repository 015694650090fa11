// Files become pages: the three pickers, drops anywhere on the window (and,
// inside the host, drops the host hands over), and the batch import itself.
import { el } from './elements.js';
import { store, takeNextId } from './pages.js';
import { setBusy, setStatus } from './feedback.js';
import { countPhrase, defaultTitle, isImage, isPdf, sortByName } from './rules.js';
import { ImportCancelled, ImportRefused, PdfImporter } from './pdf-import.js';
import { askPassword } from './password-prompt.js';
import { isWholeImage } from './image-check.js';
import { thumbnailOf } from './thumbnail.js';
import {
  CANCELLED, ONLY_UNUSABLE, damagedPagesMessage, failureMessage, skippedMessage, unreadExtrasMessage,
} from './import-messages.js';
import { platform } from './platform.js';
import { renderers } from './pdf/renderers.js';

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

async function decode(src) {
  const image = new Image();
  image.src = src;
  try {
    await image.decode();
  } catch {
    throw new Error('Could not decode image');
  }
  return image;
}

/** Names the file a failure is about, for the status line. */
function aboutFile(file, error) {
  if (error && typeof error === 'object' && !error.fileName) error.fileName = file.name;
  return error;
}

async function readImage(file) {
  // A cut-off file may still decode, partly blank or only once.
  if (!isWholeImage(new Uint8Array(await file.arrayBuffer()))) {
    throw new Error('the image is incomplete; the file may have been cut off.');
  }
  const src = await readAsDataUrl(file);
  const image = await decode(src);
  return { id: takeNextId(), name: file.name, src, thumb: thumbnailOf(image), width: image.naturalWidth, height: image.naturalHeight };
}

/**
 * Image files as page records in name order, read and measured one at a
 * time and kept exactly as read, each with its thumbnail. Stops between
 * files once `signal` aborts.
 */
export async function readImages(files, signal) {
  const pages = [];
  for (const file of sortByName(files)) {
    if (signal?.aborted) throw new ImportCancelled();
    try {
      pages.push(await readImage(file));
    } catch (error) {
      throw aboutFile(file, error);
    }
  }
  return pages;
}

async function importBatch(files, signal) {
  const pdfs = sortByName(files.filter(isPdf));
  const images = files.filter(isImage);
  const skipped = files.length - pdfs.length - images.length;
  if (pdfs.length === 0 && images.length === 0) {
    setStatus(files.length > 0 ? ONLY_UNUSABLE : '', 'error');
    return;
  }
  const cancel = { onCancel: cancelImports };
  const pdfImporter = new PdfImporter();
  try {
    const batch = [];
    const damaged = [];
    const unread = [];
    for (const pdf of pdfs) {
      setBusy('Importing PDF…', pdf.name, cancel);
      try {
        const result = await pdfImporter.importPdf(pdf, {
          onProgress: (page, pageCount) => setBusy('Importing PDF…', `${pdf.name} · page ${page} of ${pageCount}`, cancel),
          askPassword,
          signal,
        });
        batch.push(...result.pages);
        damaged.push(...result.damaged);
        unread.push(...result.unread);
      } catch (error) {
        throw aboutFile(pdf, error);
      }
    }
    if (images.length > 0) {
      setBusy('Importing images…', countPhrase(images.length, 'image'), cancel);
      batch.push(...await readImages(images, signal));
    }
    if (signal.aborted) throw new ImportCancelled();
    // Only the first batch of a book, and only an untouched title field ("  " counts as typed).
    if (store.pages.length === 0 && el.title.value === '') {
      el.title.value = defaultTitle(pdfs[0] ?? images[0]);
    }
    store.add(batch);
    const notes = [skipped > 0 ? skippedMessage(skipped) : '', damagedPagesMessage(damaged), unreadExtrasMessage(unread)];
    setStatus(notes.filter(Boolean).join(' '), damaged.length > 0 || unread.length > 0 ? 'error' : 'plain');
  } catch (error) {
    if (error instanceof ImportCancelled) {
      setStatus(CANCELLED);
      return;
    }
    console.error(error);
    const message = error instanceof ImportRefused ? error.message : failureMessage(error?.fileName, error?.message ?? error);
    setStatus(message, 'error');
  } finally {
    pdfImporter.close();
    setBusy();
  }
}

// Batches run one after another, in the order they were given: a drop
// during an import waits for it, and the overlay stays up until the last.
let running = Promise.resolve();
let imports = new AbortController();

/** Cancel stops the batch under way and every batch waiting behind it. */
function cancelImports() {
  imports.abort();
  imports = new AbortController();
}

/**
 * Imports any list of files as one batch: PDFs in name order, then images
 * in name order, all appended at the end of the book. A batch that fails or
 * is cancelled adds nothing and leaves the title alone.
 */
export function importFiles(fileList) {
  const files = Array.from(fileList);
  const { signal } = imports;
  // importBatch reports its own failures and never rejects.
  running = running.then(() => (signal.aborted ? undefined : importBatch(files, signal)));
  return running;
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
