// The options table is what create, preview and the estimate read: what the
// generator gets and what the estimate adds follow each row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  BOOK_OPTIONS, changesEstimate, estimateAdded, estimateIsUpperBound, generatorOptions, initialStates,
} from '../../web/editor/book-options.js';
import { SOUND_ESTIMATE } from '../../web/editor/rules.js';
import { extrasLength } from '../../web/editor/pdf-extras.js';

const page = (extras = null) => ({ id: 1, name: 'p', src: 'data:image/png;base64,AA', width: 3, height: 4, extras,
  source: { doc: 1, index: 0 } });
const withText = [page({ text: [{ str: 'Hello', x: 0.1, y: 0.1, w: 0.3, h: 0.05 }], links: [], outline: [] })];
const states = (on) => ({ ...Object.fromEntries(BOOK_OPTIONS.map(({ id }) => [id, false])), ...on });

test('a new editor has sound, phone, extras and right to left off and the credit on', () => {
  assert.deepEqual(initialStates(),
    { sound: false, phone: false, 'powered-by': true, 'pdf-extras': false, 'right-to-left': false });
  assert.equal(new Set(BOOK_OPTIONS.map((option) => option.id)).size, BOOK_OPTIONS.length);
});

test('the generator gets each option by its key; extras only while their switch is on', () => {
  const cases = [
    [{}, { sound: false, poweredBy: false, rightToLeft: false }],
    [{ sound: true, 'powered-by': true, phone: true }, { sound: true, poweredBy: true, rightToLeft: false }],
    [{ 'right-to-left': true }, { sound: false, poweredBy: false, rightToLeft: true }],
  ];
  for (const [on, expected] of cases) assert.deepEqual(generatorOptions(states(on), withText), expected);
  const { extras } = generatorOptions(states({ 'pdf-extras': true }), withText);
  assert.equal(extras.pages[0].text[0].str, 'Hello');
});

test('the estimate adds the sound and the kept text, and phones make it an upper bound', () => {
  assert.equal(estimateAdded(states({}), withText), 0);
  assert.equal(estimateAdded(states({ sound: true, 'powered-by': true }), withText), SOUND_ESTIMATE);
  assert.equal(estimateAdded(states({ 'pdf-extras': true }), withText), extrasLength(withText));
  assert.ok(extrasLength(withText) > 0);
  assert.equal(estimateIsUpperBound(states({ sound: true })), false);
  assert.equal(estimateIsUpperBound(states({ phone: true })), true);
  assert.deepEqual(BOOK_OPTIONS.map(({ id }) => changesEstimate(id)), [true, true, false, true, false]);
});
