// The book's settings as the sidebar's controls hold them: the title and
// the switches of the options table (book-options.js).
import { el } from './elements.js';
import { BOOK_OPTIONS } from './book-options.js';

const UNTITLED = 'Untitled book';
const UNTITLED_BOOK = 'Flipbook';

// Each option's switch, found once at start-up.
const switches = new Map(BOOK_OPTIONS.map((option) => [option.id, document.getElementById(option.id)]));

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

/** Whether the option `id` is on. */
export function isOn(id) {
  return switches.get(id).checked;
}

/** Every option's state, by id. */
export function optionStates() {
  return Object.fromEntries([...switches].map(([id, input]) => [id, input.checked]));
}

// A checkbox toggles with Space alone; a switch takes Enter as well, as
// desktop switches do.
function toggleOnEnter(event) {
  if (event.key !== 'Enter' || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  event.preventDefault();
  event.target.click();
}

/** The reader tools' summary: how many are on, seen while their group is closed. */
export function showToolsOn() {
  const on = el.readerTools.querySelectorAll('.switch__input:checked').length;
  el.toolsOn.textContent = on > 0 ? `${on} on` : '';
}

/** Sets every switch to its option's initial state; `onChange(id)` runs on each change by the user. */
export function bindOptions(onChange) {
  for (const option of BOOK_OPTIONS) {
    const input = switches.get(option.id);
    input.defaultChecked = option.initial;
    input.checked = option.initial;
    input.addEventListener('change', () => {
      showToolsOn();
      onChange(option.id);
    });
    input.addEventListener('keydown', toggleOnEnter);
  }
  showToolsOn();
}
