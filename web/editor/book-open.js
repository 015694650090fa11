// Opening a saved book: the file is parsed (DOMParser runs nothing), read
// (book-reading.js), and each page's picture is checked whole, decoded and
// measured as an imported image is, but kept exactly as the book has it.
import { BookUnreadable, DamagedBook, openedPage, readBook } from './book-reading.js';
import { isWholeImage } from './image-check.js';
import { thumbnailOf } from './thumbnail.js';
import { takeNextId } from './pages.js';
import { ImportCancelled } from './pdf-import.js';
import { Unreadable } from './import-read.js';
import { REASONS, readFailureReason } from './import-messages.js';

// Each opened book is a source of pages of its own, for its links.
let openedBooks = 0;

function bytesOf(dataUrl) {
  const binary = atob(dataUrl.slice(dataUrl.indexOf(',') + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function measure(read, number, count) {
  if (!isWholeImage(bytesOf(read.src))) throw new DamagedBook(`the picture of page ${number} of ${count} is cut off`);
  const image = new Image();
  image.src = read.src;
  try {
    await image.decode();
  } catch {
    throw new DamagedBook(`the picture of page ${number} of ${count} cannot be shown`);
  }
  return { width: image.naturalWidth, height: image.naturalHeight, thumb: read.thumb ? null : thumbnailOf(image) };
}

async function textOf(file) {
  let text;
  try {
    text = await file.text();
  } catch (error) {
    throw new Unreadable(readFailureReason(error));
  }
  if (text === '') throw new Unreadable(REASONS.empty);
  return text;
}

/**
 * The book in `file` as { title, states, pages }: its title ('' when it was
 * made untitled), every option's state by id, and its pages as page
 * records. `onProgress(page, pages)` runs before each page; stops between
 * pages once `signal` aborts. A file that is no book, or a damaged one,
 * fails with `Unreadable` and the reason.
 */
export async function openBook(file, { signal, onProgress } = {}) {
  const parsed = new DOMParser().parseFromString(await textOf(file), 'text/html');
  const doc = `book${++openedBooks}`;
  try {
    const book = readBook(parsed.documentElement, { fileName: file.name, doc });
    const pages = [];
    for (const [index, read] of book.pages.entries()) {
      if (signal?.aborted) throw new ImportCancelled();
      onProgress?.(index + 1, book.pages.length);
      const measured = await measure(read, index + 1, book.pages.length);
      pages.push(openedPage(read, index, doc, { id: takeNextId(), ...measured }));
    }
    return { title: book.title, states: book.states, pages };
  } catch (error) {
    if (error instanceof BookUnreadable) throw new Unreadable(error.reason);
    throw error;
  }
}
