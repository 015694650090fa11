// A batch of files becomes pages: every file is looked at first, then the
// PDFs are drawn, and the whole batch is appended at once, or nothing of it.
// Batches run one after another, in the order they were given.
import { el } from './elements.js';
import { store } from './pages.js';
import { addStatus, setBusy, setStatus, statusIsAbout } from './feedback.js';
import { countPhrase, sortByPath } from './rules.js';
import { ImportCancelled, PdfImporter } from './pdf-import.js';
import { askPassword } from './password-prompt.js';
import { Unreadable, checkPdf, drawingFailure, readImage } from './import-read.js';
import { batchTitle, batchWithout, hasUsableFiles, planBatch } from './import-batch.js';
import {
  CANCELLED, IMPORT_OTHERS, ONLY_UNUSABLE, booksJoinedMessage, damagedPagesMessage, failureMessage, skippedMessage,
  unreadExtrasMessage, unreadableMessage,
} from './import-messages.js';
import { openBook } from './book-open.js';
import { setOptionStates } from './settings.js';

/**
 * Runs `step` on each entry in turn. A file that cannot be used is noted in
 * `unreadable` with its reason, and the next one is looked at all the same,
 * so that the message names every such file of the batch.
 */
async function eachFile(entries, unreadable, step) {
  for (const entry of entries) {
    try {
      await step(entry);
    } catch (error) {
      if (!(error instanceof Unreadable)) throw error;
      unreadable.push({ entry, reason: error.reason });
    }
  }
}

/**
 * Tells what a batch did. The batches of one launch are told together, so
 * that a later one's message does not hide an earlier one's.
 */
function report(batch, text, kind = 'plain', extra = {}) {
  addStatus(text, kind, { ...extra, about: batch.handOver ?? null });
}

/** Says which files kept the batch out, and offers the batch without them. */
function reportUnreadable(batch, unreadable) {
  const others = batchWithout(batch, unreadable.map(({ entry }) => entry));
  const canGoOn = hasUsableFiles(others);
  const failures = sortByPath(unreadable.map(({ entry, reason }) => ({ path: entry.path, reason })));
  const { text, items } = unreadableMessage(failures, { others: canGoOn });
  // Importing the others is the user's own act, a batch of no launch.
  const action = canGoOn ? { label: IMPORT_OTHERS, run: () => importBatch({ ...others, handOver: null }) } : null;
  report(batch, text, 'error', { items, action });
}

async function runBatch(batch, signal) {
  const { books, pdfs, images, skipped } = planBatch(batch);
  // Whatever the last message said, it is not about this import, unless it
  // is about an earlier file of the same launch.
  if (!statusIsAbout(batch.handOver ?? null)) setStatus('');
  if (books.length === 0 && pdfs.length === 0 && images.length === 0) {
    if (batch.entries.length > 0) report(batch, ONLY_UNUSABLE, 'error');
    return;
  }
  const cancel = { onCancel: cancelImports };
  const importer = new PdfImporter();
  const unreadable = [];
  try {
    // Saved books come first: opening one is reading its pictures back.
    const opened = [];
    await eachFile(books, unreadable, async (book) => {
      setBusy('Opening book…', book.name, cancel);
      opened.push(await openBook(book.file, {
        signal,
        onProgress: (page, pageCount) => setBusy('Opening book…', `${book.name} · page ${page} of ${pageCount}`, cancel),
      }));
    });
    const bookPages = opened.flatMap((book) => book.pages);
    // Every file is looked at before any PDF page is drawn, so that a file
    // that cannot be used is found in moments, together with all the others.
    await eachFile(pdfs, unreadable, (pdf) => {
      setBusy('Importing PDF…', pdf.name, cancel);
      return checkPdf(pdf, importer, signal);
    });
    const imagePages = [];
    if (images.length > 0) setBusy('Importing images…', countPhrase(images.length, 'image'), cancel);
    await eachFile(images, unreadable, async (image) => {
      if (signal.aborted) throw new ImportCancelled();
      imagePages.push(await readImage(image));
    });
    const pdfPages = [];
    const damaged = [];
    const unread = [];
    await eachFile(pdfs, unreadable, async (pdf) => {
      // Nothing is drawn for a batch that will not be added.
      if (unreadable.length > 0) return;
      try {
        const result = await importer.importPdf(pdf.file, {
          onProgress: (page, pageCount) => setBusy('Importing PDF…', `${pdf.name} · page ${page} of ${pageCount}`, cancel),
          askPassword,
          signal,
        });
        pdfPages.push(...result.pages);
        damaged.push(...result.damaged);
        unread.push(...result.unread);
      } catch (error) {
        throw drawingFailure(error);
      }
    });
    if (signal.aborted) throw new ImportCancelled();
    if (unreadable.length > 0) {
      reportUnreadable(batch, unreadable);
      return;
    }
    const first = store.pages.length === 0;
    // A book opened into an empty editor brings its title and options; into
    // a book under way, its pages join the end and the title and options stay.
    if (first && opened.length > 0) {
      el.title.value = opened[0].title;
      setOptionStates(opened[0].states);
    } else if (first && el.title.value === '') {
      // Only the first batch of a book, and only an untouched title field ("  " counts as typed).
      el.title.value = batchTitle(batch);
    }
    // The overlay goes first, so that the new pages can take the focus.
    setBusy();
    const added = [...bookPages, ...pdfPages, ...imagePages];
    store.add(added);
    // A book opened on its own is, as it stands, the saved book.
    if (first && opened.length === 1 && added.length === bookPages.length) store.markSaved(store.pages);
    const joined = !first && opened.length > 0 ? booksJoinedMessage(books.map((book) => book.name), bookPages.length) : '';
    const notes = [
      joined, skipped > 0 ? skippedMessage(skipped) : '', damagedPagesMessage(damaged), unreadExtrasMessage(unread),
    ];
    const said = notes.filter(Boolean).join(' ');
    if (said) report(batch, said, damaged.length > 0 || unread.length > 0 ? 'error' : 'plain');
  } catch (error) {
    if (error instanceof ImportCancelled) {
      report(batch, CANCELLED);
      return;
    }
    console.error(error);
    report(batch, failureMessage(error?.message ?? error), 'error');
  } finally {
    importer.close();
    setBusy();
  }
}

// A drop during an import waits for it, and so does "Import the others".
let running = Promise.resolve();
let imports = new AbortController();

/** Cancel stops the batch under way and every batch waiting behind it. */
function cancelImports() {
  imports.abort();
  imports = new AbortController();
}

/**
 * Imports a batch (import-batch.js): the saved books it opens, then its
 * PDFs in path order, then its images in path order, all appended at the
 * end of the book. A batch that
 * fails or is cancelled adds nothing and leaves the title alone.
 */
export function importBatch(batch) {
  const { signal } = imports;
  // runBatch reports its own failures and never rejects.
  running = running.then(() => (signal.aborted ? undefined : runBatch(batch, signal)));
  return running;
}
