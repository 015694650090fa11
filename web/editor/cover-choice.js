// The cover drop-down. A choice made with the pointer, or in the opened list,
// moves that page to the front at once. Arrow keys on the closed drop-down
// only walk through the choices: each step would otherwise reorder the book,
// so a choice made by keys counts on Enter or on leaving the field, and
// Escape takes it back.
import { el } from './elements.js';
import { store } from './pages.js';
import { coverOptionText } from './rules.js';

/** Keys that open the drop-down's list rather than step through its choices. */
const LIST_KEYS = new Set([' ', 'F4']);

let choosingByKeys = false;

/** One option per page, "Page 1 (current)" chosen. */
export function renderCoverChoice(pages) {
  const options = pages.map((page, position) => new Option(coverOptionText(position, page.name), String(position)));
  el.cover.replaceChildren(...options);
  el.cover.value = '0';
  choosingByKeys = false;
}

/** Makes the chosen page the cover; whether there was a choice to make. */
function commit() {
  choosingByKeys = false;
  const position = Number(el.cover.value);
  if (!(position > 0)) return false;
  store.setCover(position);
  return true;
}

function onKeyDown(event) {
  if (event.key === 'Enter') {
    if (commit()) event.preventDefault();
  } else if (event.key === 'Escape') {
    if (el.cover.value !== '0') event.preventDefault();
    el.cover.value = '0';
    choosingByKeys = false;
  } else if (event.key !== 'Tab') {
    choosingByKeys = !(LIST_KEYS.has(event.key) || event.altKey);
  }
}

function onChange() {
  if (!choosingByKeys) commit();
}

export function bindCoverChoice() {
  el.cover.addEventListener('keydown', onKeyDown);
  el.cover.addEventListener('pointerdown', () => { choosingByKeys = false; });
  el.cover.addEventListener('change', onChange);
  // Whatever the drop-down shows when the focus leaves it is the choice.
  el.cover.addEventListener('blur', commit);
}
