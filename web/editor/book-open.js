// Opening a saved book: the file is parsed (DOMParser runs nothing), read
// (book-reading.js), and each page's picture is checked whole, decoded and
// measured as an imported image is, but kept exactly as the book has it.
import { DamagedBook, openedPage, readBook } from './book-reading.js';
import { isWholeImage } from './image-check.js';
import { thumbnailOf } from './thumbnail.js';
import { takeNextId } from './pages.js';
import { ImportCancelled } from './pdf-import.js';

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

/**
 * The book in `file` as { title, states, pages }: its title ('' when it was
 * made untitled), every option's state by id, and its pages as page
 * records. `onProgress(page, pages)` runs before each page; stops between
 * pages once `signal` aborts. Throws NotABook or DamagedBook.
 */
export async function openBook(file, { signal, onProgress } = {}) {
  const parsed = new DOMParser().parseFromString(await file.text(), 'text/html');
  const doc = `book${++openedBooks}`;
  const book = readBook(parsed.documentElement, { fileName: file.name, doc });
  const pages = [];
  for (const [index, read] of book.pages.entries()) {
    if (signal?.aborted) throw new ImportCancelled();
    onProgress?.(index + 1, book.pages.length);
    const measured = await measure(read, index + 1, book.pages.length);
    pages.push(openedPage(read, index, doc, { id: takeNextId(), ...measured }));
  }
  return { title: book.title, states: book.states, pages };
}
