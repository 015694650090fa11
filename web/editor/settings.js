// The book's settings as the sidebar's controls hold them: title and switches.
import { el } from './elements.js';

const UNTITLED = 'Untitled book';
const UNTITLED_BOOK = 'Flipbook';

/** The title field's value, untrimmed. */
export function rawTitle() {
  return el.title.value;
}

/** The title as the editor shows it: trimmed, or "Untitled book". */
export function displayTitle() {
  return el.title.value.trim() || UNTITLED;
}

/** The title the book carries: trimmed, or "Flipbook". */
export function bookTitle() {
  return el.title.value.trim() || UNTITLED_BOOK;
}

export const sound = () => el.sound.checked;
export const phone = () => el.phone.checked;
export const poweredBy = () => el.poweredBy.checked;
export const pdfExtras = () => el.pdfExtras.checked;
