import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeUtf8 } from '../../web/editor/utf8.js';

// Small slices put slice ends inside every kind of character, surrogate pairs included.
const SLICES = [1, 2, 3, 7, 1 << 22];

test('the sliced encoding gives exactly the bytes of TextEncoder', async () => {
  const texts = [
    '',
    'plain ASCII <!DOCTYPE html>',
    'Café – Été… 日本の夏',
    '📚 books 😀😀',
    '\u007f\u0080\u07ff\u0800\ud7ff\ue000\uffff',
    'lone \ud800 high and \udc00 low',
    '\ud83d',
    'pair at the end 😀',
  ];
  for (const text of texts) {
    for (const units of SLICES) {
      const expected = new TextEncoder().encode(text);
      assert.deepEqual(await encodeUtf8(text, units), expected, `${JSON.stringify(text)} in slices of ${units}`);
    }
  }
});

test('random mixtures of one- to four-byte characters and lone surrogates', async () => {
  let seed = 7;
  const next = () => { seed = (seed * 1103515245 + 12345) >>> 0; return seed >>> 8; };
  const pools = [[0x20, 0x7f], [0x80, 0x7ff], [0x800, 0xffff], [0x10000, 0x10ffff]];
  for (let round = 0; round < 200; round += 1) {
    let text = '';
    for (let i = next() % 40; i > 0; i -= 1) {
      const [low, high] = pools[next() % pools.length];
      text += String.fromCodePoint(low + (next() % (high - low)));
    }
    const units = 1 + (next() % 9);
    assert.deepEqual(await encodeUtf8(text, units), new TextEncoder().encode(text), `round ${round}`);
  }
});
