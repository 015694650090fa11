// The book's options, one row each: the switch's element id, its state in a
// new editor, the generator's option it sets, and what it does to the size
// estimate. Settings, create, preview and the estimate all read this table,
// so a new option is its switch in index.html, one row here and the
// generator's handling of its key. Pure: Node's tests import it.
import { SOUND_ESTIMATE } from './rules.js';
import { bookExtras } from './pdf-extras.js';
import { buildBookDocument } from '../book/generator.js';

/**
 * @typedef {object} BookOption
 * @property {string} id  the switch's element id
 * @property {boolean} initial  whether it is on in a new editor
 * @property {string | null} key  the generator option it sets (null: the editor acts on it itself)
 * @property {(pages: object[]) => unknown} [value]  what the generator gets while it is on, when
 *   not simply true; while it is off the key is then left out, so the book is the one made without it
 * @property {{ adds?: (pages: object[]) => number, measured?: boolean, upperBound?: boolean } | null} estimate
 *   the characters it adds to the estimated size while on (`measured`: what the generator writes
 *   for it), or that the estimate becomes an upper bound (it can only make the book smaller);
 *   null when it leaves the estimate alone
 */

// The option adds exactly what the generator writes for it.
const MEASURED = { measured: true };

/** @type {BookOption[]} */
export const BOOK_OPTIONS = [
  { id: 'sound', initial: false, key: 'sound', estimate: { adds: () => SOUND_ESTIMATE } },
  // Optimised pages are never larger, so the estimate of the pages as they are is an upper bound.
  { id: 'phone', initial: false, key: null, estimate: { upperBound: true } },
  // The credit is part of the estimate's base book; it is small and does not enter the estimate.
  { id: 'powered-by', initial: true, key: 'poweredBy', estimate: null },
  { id: 'pdf-extras', initial: false, key: 'extras', value: (pages) => bookExtras(pages), estimate: MEASURED },
  // The reader's tools. The overview carries every page's grid thumbnail (a
  // page without one shows its own image).
  { id: 'page-overview', initial: false, key: 'overview', value: (pages) => pages.map((page) => page.thumb ?? page.src),
    estimate: MEASURED },
  { id: 'go-to-page', initial: false, key: 'goToPage', estimate: MEASURED },
  { id: 'full-screen', initial: false, key: 'fullScreen', estimate: MEASURED },
  { id: 'right-to-left', initial: false, key: 'rightToLeft', estimate: MEASURED },
];

// The generator's option for `option` while it is on.
const onValue = (option, pages) => (option.value ? option.value(pages) : true);

// Characters `option` adds to the book of `pages`: the generator's output
// with it less without it, over pages without images (the images are the
// same either way). Measured once per option and page list (lists are never
// changed in place).
const measures = new Map();
function measuredLength(option, pages) {
  const last = measures.get(option.id);
  if (last?.pages === pages) return last.length;
  const bare = { title: '', pages: pages.map(() => ''), ratio: 1 };
  const length = buildBookDocument({ ...bare, [option.key]: onValue(option, pages) }).length -
    buildBookDocument(bare).length;
  measures.set(option.id, { pages, length });
  return length;
}

/** Every option's state in a new editor, by id. */
export function initialStates() {
  return Object.fromEntries(BOOK_OPTIONS.map((option) => [option.id, option.initial]));
}

/** The generator's options (the part of `BookOptions` the switches set) for `states` (by id) and `pages`. */
export function generatorOptions(states, pages) {
  const options = {};
  for (const option of BOOK_OPTIONS) {
    if (!option.key) continue;
    const on = Boolean(states[option.id]);
    if (!option.value) options[option.key] = on;
    else if (on) options[option.key] = onValue(option, pages);
  }
  return options;
}

/** The characters the options that are on add to the estimate of `pages`. */
export function estimateAdded(states, pages) {
  let added = 0;
  for (const option of BOOK_OPTIONS) {
    if (!states[option.id]) continue;
    if (option.estimate?.adds) added += option.estimate.adds(pages);
    else if (option.estimate?.measured) added += measuredLength(option, pages);
  }
  return added;
}

/** Whether an option that is on makes the estimate an upper bound. */
export function estimateIsUpperBound(states) {
  return BOOK_OPTIONS.some((option) => states[option.id] && option.estimate?.upperBound);
}

/** Whether a change of the option `id` changes the estimate. */
export function changesEstimate(id) {
  return BOOK_OPTIONS.some((option) => option.id === id && option.estimate !== null);
}
