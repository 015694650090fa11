// The book's options, one row each: the switch's element id, its state in a
// new editor, the generator's option it sets, what it does to the size
// estimate, and how a saved book tells it again. Settings, create, preview,
// the estimate and opening a book all read this table, so a new option is
// its switch in index.html, one row here and the generator's handling of
// its key. Pure: Node's tests import it.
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
 * @property {string} [shows]  what a book made with the option on has and one made with it off
 *   has not: element ids and classes ("#mute", ".loader__brand"), comma-separated. Opening a
 *   book reads the option from them.
 * @property {boolean} [recorded]  the book's record (record.js) keeps the option's state: always
 *   so for an option without `shows`, and for one whose book shows it only sometimes (its
 *   `shows` then reads books made before the record existed)
 */

// The option adds exactly what the generator writes for it.
const MEASURED = { measured: true };

/** @type {BookOption[]} */
export const BOOK_OPTIONS = [
  { id: 'sound', initial: false, key: 'sound', estimate: { adds: () => SOUND_ESTIMATE }, shows: '#mute' },
  // Optimised pages are never larger, so the estimate of the pages as they are is an upper bound.
  { id: 'phone', initial: false, key: null, estimate: { upperBound: true } },
  // The credit is part of the estimate's base book; it is small and does not enter the estimate.
  { id: 'powered-by', initial: true, key: 'poweredBy', estimate: null, shows: '.loader__brand' },
  // A book of pictures alone keeps nothing, and shows nothing of the option.
  {
    id: 'pdf-extras', initial: false, key: 'extras', value: (pages) => bookExtras(pages), estimate: MEASURED,
    shows: '.page__links, #contents-list, #book-text', recorded: true,
  },
  // The reader's tools. The overview carries every page's grid thumbnail (a
  // page without one shows its own image).
  { id: 'page-overview', initial: false, key: 'overview', value: (pages) => pages.map((page) => page.thumb ?? page.src),
    estimate: MEASURED, shows: '#overview-panel' },
  { id: 'go-to-page', initial: false, key: 'goToPage', estimate: MEASURED, shows: '#goto' },
  { id: 'full-screen', initial: false, key: 'fullScreen', estimate: MEASURED, shows: '#fullscreen' },
  // Its book shows it in no id or class of its own, so the record keeps it.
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

/** Whether the book's record keeps the state of `option`. */
export function isRecorded(option) {
  return option.recorded === true || !option.shows;
}

/** The states a book's record keeps, by id. */
export function recordedStates(states) {
  return Object.fromEntries(BOOK_OPTIONS.filter(isRecorded).map((option) => [option.id, Boolean(states[option.id])]));
}

/**
 * Every option's state in a book that shows the ids and classes for which
 * `shown` holds, with `recorded` the states its record keeps (null: a book
 * without a record). An option neither tells is as in a new editor.
 */
export function statesOfBook(shown, recorded) {
  return Object.fromEntries(BOOK_OPTIONS.map((option) => {
    const kept = recorded && isRecorded(option) ? recorded[option.id] : undefined;
    if (typeof kept === 'boolean') return [option.id, kept];
    if (option.shows) return [option.id, option.shows.split(',').some((token) => shown(token.trim()))];
    return [option.id, option.initial];
  }));
}
