// The options table is what create, preview and the estimate read: what the
// generator gets and what the estimate adds follow each row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  BOOK_OPTIONS, changesEstimate, estimateAdded, estimateIsUpperBound, generatorOptions, initialStates,
} from '../../web/editor/book-options.js';
import { SOUND_ESTIMATE } from '../../web/editor/rules.js';
import { buildBookDocument } from '../../web/book/generator.js';

const page = (id, extras = null, thumb = `data:image/jpeg;base64,${'T'.repeat(400 + id)}`) => ({
  id, name: `p${id}`, src: `data:image/png;base64,${'P'.repeat(900)}`, thumb, width: 3, height: 4, extras,
  source: { doc: 1, index: id - 1 },
});
const withText = [page(1, { text: [{ str: 'Hello', x: 0.1, y: 0.1, w: 0.3, h: 0.05 }], links: [], outline: [] }),
  page(2), page(3), { ...page(4), thumb: undefined }];
const states = (on) => ({ ...Object.fromEntries(BOOK_OPTIONS.map(({ id }) => [id, false])), ...on });
const TOOLS = ['page-overview', 'go-to-page', 'full-screen'];

test('a new editor has the credit on and every other option off', () => {
  assert.deepEqual(initialStates(), {
    sound: false, phone: false, 'powered-by': true, 'pdf-extras': false,
    'page-overview': false, 'go-to-page': false, 'full-screen': false, 'right-to-left': false,
  });
  assert.equal(new Set(BOOK_OPTIONS.map((option) => option.id)).size, BOOK_OPTIONS.length);
});

test('the generator gets each option by its key; extras and thumbnails only while their switch is on', () => {
  const cases = [
    [{}, { sound: false, poweredBy: false, goToPage: false, fullScreen: false, rightToLeft: false }],
    [{ sound: true, 'powered-by': true, phone: true, 'go-to-page': true, 'full-screen': true },
      { sound: true, poweredBy: true, goToPage: true, fullScreen: true, rightToLeft: false }],
    [{ 'right-to-left': true }, { sound: false, poweredBy: false, goToPage: false, fullScreen: false, rightToLeft: true }],
  ];
  for (const [on, expected] of cases) assert.deepEqual(generatorOptions(states(on), withText), expected);
  const { extras } = generatorOptions(states({ 'pdf-extras': true }), withText);
  assert.equal(extras.pages[0].text[0].str, 'Hello');
  const { overview } = generatorOptions(states({ 'page-overview': true }), withText);
  assert.deepEqual(overview, withText.map((p) => p.thumb ?? p.src));
});

test('the estimate adds exactly what the kept text and each reader tool add to the book, thumbnails included', () => {
  const book = (on) => buildBookDocument({ title: 'T', pages: withText.map((p) => p.src), ratio: 0.75,
    ...generatorOptions(states(on), withText) }).length;
  const plain = book({});
  const combos = [['pdf-extras'], ...TOOLS.map((id) => [id]), ['pdf-extras', ...TOOLS]];
  for (const ids of combos) {
    const on = Object.fromEntries(ids.map((id) => [id, true]));
    const added = estimateAdded(states(on), withText);
    assert.equal(added, book(on) - plain, ids.join(', '));
    assert.ok(added > 0, ids.join(', '));
  }
  // Each thumbnail counts with its characters: a page without one carries its own image.
  const thumbs = estimateAdded(states({ 'page-overview': true }), withText);
  const longer = withText.map((p) => ({ ...p, thumb: p.thumb && p.thumb + 'AAAA' }));
  assert.equal(estimateAdded(states({ 'page-overview': true }), longer), thumbs + 12);
  assert.ok(thumbs > withText[0].src.length + 3 * withText[1].thumb.length);
});

test('the sound adds its fixed share, phones make the estimate an upper bound, the credit changes nothing', () => {
  assert.equal(estimateAdded(states({}), withText), 0);
  assert.equal(estimateAdded(states({ sound: true, 'powered-by': true }), withText), SOUND_ESTIMATE);
  assert.equal(estimateIsUpperBound(states({ sound: true })), false);
  assert.equal(estimateIsUpperBound(states({ phone: true })), true);
  assert.deepEqual(BOOK_OPTIONS.map(({ id }) => [id, changesEstimate(id)]), [
    ['sound', true], ['phone', true], ['powered-by', false], ['pdf-extras', true],
    ['page-overview', true], ['go-to-page', true], ['full-screen', true], ['right-to-left', true],
  ]);
});
