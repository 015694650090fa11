import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bookFileName, savedMessage } from '../../web/editor/file-name.js';

test('bookFileName makes a lower-case ASCII slug ending in .html', () => {
  const cases = [
    ['', 'flipbook.html'],
    [undefined, 'flipbook.html'],
    ['My Book', 'my-book.html'],
    ['Été 2024: Holiday!', 'ete-2024-holiday.html'],
    ['Café   Menu (Vol 2)', 'cafe-menu-vol-2.html'],
    ['a - b', 'a---b.html'],
    ['Résumé/Notes', 'resumenotes.html'],
    ['東京の夏', 'flipbook.html'],
    ['!!! ???', 'flipbook.html'],
    ['  tabs\tand\nlines  ', 'tabs-and-lines.html'],
    ['snake__case--and-dashes', 'snake__case--and-dashes.html'],
    ['Ｆｕｌｌ ｗｉｄｔｈ ①', 'full-width-1.html'],
    ['Straße', 'strae.html'],
  ];
  for (const [title, expected] of cases) {
    assert.equal(bookFileName(title), expected, `title ${JSON.stringify(title)}`);
  }
});

test('savedMessage reports the size in characters with one decimal', () => {
  const cases = [
    ['flipbook.html', 1048576 * 1.5, 'Saved flipbook.html (1.5 MB)'],
    ['/home/ann/Books/my-book.html', 0, 'Saved /home/ann/Books/my-book.html (0.0 MB)'],
    ['a.html', 1048576 * 160, 'Saved a.html (160.0 MB)'],
    ['a.html', 1048576 * 0.04, 'Saved a.html (0.0 MB)'],
  ];
  for (const [file, length, expected] of cases) assert.equal(savedMessage(file, length), expected);
});

test('bookFileName keeps long titles within the file system limit of 255 bytes', () => {
  const utf8Length = (text) => new TextEncoder().encode(text).length;
  const cases = [
    // title, expected length in bytes
    ['a'.repeat(250), 255],
    ['a'.repeat(251), 255],
    ['word '.repeat(300), 254],
    ['Été '.repeat(200), 255],
    ['a'.repeat(249), 254],
  ];
  for (const [title, bytes] of cases) {
    const name = bookFileName(title);
    assert.equal(utf8Length(name), bytes, `${title.length} characters`);
    assert.match(name, /^[a-z0-9_-]+\.html$/);
  }
  // A cut never leaves the name ending in a hyphen from a split run of words.
  assert.equal(bookFileName('word '.repeat(300)).endsWith('-.html'), false);
});
