import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escapeHtml, commentSafe } from '../../web/book/escape.js';

test('HTML escaping replaces exactly the five special characters', () => {
  const cases = [
    ['', ''],
    ['plain – text · ok…', 'plain – text · ok…'],
    [`&<>"'`, '&amp;&lt;&gt;&quot;&#39;'],
    ['&amp;', '&amp;amp;'],
    ['a\nb\tc=`', 'a\nb\tc=`'],
  ];
  for (const [input, output] of cases) assert.equal(escapeHtml(input), output, input);
});

test('comment text never holds two touching hyphens and is trimmed', () => {
  const cases = [
    ['  licence \n', 'licence'],
    ['a--b', 'a- -b'],
    ['a---b', 'a- - -b'],
    ['x -->', 'x - ->'],
    ['<!-- y', '<!- - y'],
    ['a - b', 'a - b'],
  ];
  for (const [input, output] of cases) assert.equal(commentSafe(input), output, input);
});
