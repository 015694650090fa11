// What an import batch is, before any file is read: its files, each with its
// path inside the batch, and the folder it was chosen with, if any. Every
// source (pickers, drops, files the host hands over) makes one of these.
// Node imports this module in the tests, so it touches no DOM.
import { defaultTitle, isBook, isImage, isPdf, sortByPath } from './rules.js';

/**
 * @typedef {{ file: File, name: string, path: string }} BatchEntry
 * @typedef {{ entries: BatchEntry[], folder: string | null, handOver?: number | null }} Batch
 * `handOver` numbers the launch that named the files, when the host was
 * given them to open: its batches' messages are told together.
 */

/** A file with its path inside the batch ("Trip/day1/p2.png"); a file given alone has its name. */
export function batchEntry(file, path = '') {
  return { file, name: file.name, type: file.type, path: path.replace(/^\/+/, '') || file.name };
}

/**
 * A batch of `files` as a picker or the host gives them: each keeps the
 * relative path the folder picker gave it. `chosen` says the user chose
 * them (a picker, the command line), so that a folder among them names the
 * book; a drop names nothing.
 */
export function batchOfFiles(files, { chosen }) {
  const entries = Array.from(files, (file) => batchEntry(file, file.webkitRelativePath ?? ''));
  const inFolder = entries.find((entry) => entry.path.includes('/'));
  return { entries, folder: chosen && inFolder ? inFolder.path.split('/')[0] : null };
}

/**
 * The batch's work in the order its pages will stand: the saved books it
 * opens, its PDFs, then its images, each in path order, and how many files
 * are none of these.
 */
export function planBatch({ entries }) {
  const books = sortByPath(entries.filter(isBook));
  const pdfs = sortByPath(entries.filter(isPdf));
  const images = sortByPath(entries.filter(isImage));
  return { books, pdfs, images, skipped: entries.length - books.length - pdfs.length - images.length };
}

/** The title the batch suggests: its first PDF's name, else the chosen folder's for its images. */
export function batchTitle(batch) {
  const { pdfs, images } = planBatch(batch);
  return defaultTitle(pdfs[0] ?? images[0], batch.folder);
}

/** The same batch without the entries `left` out: "Import the others". */
export function batchWithout(batch, left) {
  const out = new Set(left);
  return { ...batch, entries: batch.entries.filter((entry) => !out.has(entry)) };
}

/** Whether the batch has a file that can become pages. */
export function hasUsableFiles(batch) {
  return batch.entries.some((entry) => isBook(entry) || isPdf(entry) || isImage(entry));
}
