import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  SOUND_ESTIMATE, countPhrase, coverOptionText, defaultTitle, dropIndex, estimateSizeText, estimateTotal, hasBackCover,
  collationLocale, isImage, isPdf, moveItem, pageDescription, pdfPageName, sortByPath, startupDelay,
} from '../../web/editor/rules.js';

test('countPhrase adds an s unless the count is exactly one', () => {
  for (const [count, word, expected] of [
    [1, 'file', '1 file'], [2, 'file', '2 files'], [0, 'image', '0 images'], [1, 'page', '1 page'],
  ]) assert.equal(countPhrase(count, word), expected);
});

test('files are classified by media type or by name, either one sufficing', () => {
  const cases = [
    // name, type, pdf, image
    ['SCAN.JPEG', '', false, true],
    ['photo.JPG', 'application/octet-stream', false, true],
    ['shot.png', 'image/png', false, true],
    ['no-extension', 'image/jpeg', false, true],
    ['report.Pdf', '', true, false],
    ['download', 'application/pdf', true, false],
    ['x.gif', 'image/gif', false, false],
    ['x.webp', 'image/webp', false, false],
    ['notes.txt', 'text/plain', false, false],
    ['archive.pdf.zip', 'application/zip', false, false],
    ['png', '', false, false],
  ];
  for (const [name, type, pdf, image] of cases) {
    assert.equal(isPdf({ name, type }), pdf, `isPdf ${name}`);
    assert.equal(isImage({ name, type }), image, `isImage ${name}`);
  }
});

test('a back cover exists only for an even count above two', () => {
  for (const [count, expected] of [[0, false], [1, false], [2, false], [3, false], [4, true], [5, false], [6, true]]) {
    assert.equal(hasBackCover(count), expected, `count ${count}`);
  }
});

test('PDF pages are named after the file without its .pdf ending in any case', () => {
  assert.equal(pdfPageName('Brochure.pdf', 3), 'Brochure p3');
  assert.equal(pdfPageName('SCAN.PDF', 1), 'SCAN p1');
  assert.equal(pdfPageName('a.pdf.pdf', 2), 'a.pdf p2');
  assert.equal(pdfPageName('noext', 1), 'noext p1');
});

test('defaultTitle: base name for a PDF, the chosen folder for an image, else nothing', () => {
  const cases = [
    [undefined, null, ''],
    [{ name: 'a.png', type: 'image/png' }, 'Holiday', 'Holiday'],
    [{ name: 'a.png', type: 'image/png' }, null, ''],
    [{ name: 'Annual Report.PDF', type: '' }, null, 'Annual Report'],
    [{ name: 'Report.pdf', type: 'application/pdf' }, 'Docs', 'Report'],
    [{ name: 'notes.txt', type: 'text/plain' }, 'Docs', ''],
  ];
  for (const [file, folder, expected] of cases) assert.equal(defaultTitle(file, folder), expected, JSON.stringify([file, folder]));
});

test('paths sort folder by folder, numerically, ignoring case and accents; equal ones keep batch order', () => {
  const order = (paths) => sortByPath(paths.map((path, n) => ({ path, n }))).map((item) => item.path);
  const cases = [
    ['a flat folder by name, numbers as numbers', ['page10.png', 'Page1.png', 'page2.png'], ['Page1.png', 'page2.png', 'page10.png']],
    ['chapters kept in folders stay together',
      ['book/ch2/p1.png', 'book/ch1/p1.png', 'book/ch2/p2.png', 'book/ch1/p2.png'],
      ['book/ch1/p1.png', 'book/ch1/p2.png', 'book/ch2/p1.png', 'book/ch2/p2.png']],
    ['chapter folders in number order', ['b/ch10/p1.png', 'b/ch9/p1.png', 'b/Ch1/p1.png'], ['b/Ch1/p1.png', 'b/ch9/p1.png', 'b/ch10/p1.png']],
    ['a folder\'s files and subfolders by name alike',
      ['Holiday/beach 10.png', 'Holiday/evening/Beach 1.png', 'Holiday/beach 9.png', 'Holiday/arrival.png'],
      ['Holiday/arrival.png', 'Holiday/beach 9.png', 'Holiday/beach 10.png', 'Holiday/evening/Beach 1.png']],
    ['loose files and a folder of one drop', ['b.png', 'Trip/p1.png', 'a.png'], ['a.png', 'b.png', 'Trip/p1.png']],
    ['a deeper folder sorts by its own name', ['T/p3.png', 'T/day1/p2.png', 'T/day1/deeper/P1.png'], ['T/day1/deeper/P1.png', 'T/day1/p2.png', 'T/p3.png']],
    ['two folders that differ only in case are not mixed', ['x/Ch1/b.png', 'x/ch1/a.png', 'x/Ch1/a.png'], ['x/Ch1/a.png', 'x/Ch1/b.png', 'x/ch1/a.png']],
  ];
  for (const [what, paths, expected] of cases) assert.deepEqual(order(paths), expected, what);

  const equal = sortByPath([{ path: 'á.png', n: 1 }, { path: 'b.png', n: 2 }, { path: 'A.png', n: 3 }, { path: 'a.png', n: 4 }]);
  assert.deepEqual(equal.map((item) => item.n), [1, 3, 4, 2], 'names equal but for case and accents keep batch order');
  const input = [{ path: 'b' }, { path: 'a' }];
  sortByPath(input);
  assert.deepEqual(input.map((item) => item.path), ['b', 'a'], 'the given list is left alone');
});

test('names sort in the engine\'s own locale, less the POSIX order a C locale brings', () => {
  const cases = [
    ['en-US', 'en-US'],
    ['en-US-u-va-posix', 'en-US'],
    ['en-US-POSIX', 'en-US'],
    ['en-US-u-co-phonebk-va-posix', 'en-US-u-co-phonebk'],
    ['en-US-u-nu-latn-va-posix', 'en-US-u-nu-latn'],
    ['de-DE', 'de-DE'],
    ['sv', 'sv'],
  ];
  for (const [engine, used] of cases) assert.equal(collationLocale(engine), used, engine);
  // What the POSIX order would do: every capital first.
  const sorted = (locale) => ['b.png', 'P1.png', 'a.png'].sort(new Intl.Collator(locale, { numeric: true, sensitivity: 'base' }).compare);
  assert.deepEqual(sorted('en-US-u-va-posix'), ['P1.png', 'a.png', 'b.png']);
  assert.deepEqual(sorted(collationLocale('en-US-u-va-posix')), ['a.png', 'b.png', 'P1.png']);
});

test('page descriptions and cover options name the cover and the back cover', () => {
  const six = [0, 1, 2, 3, 4, 5].map((position) => pageDescription(position, 6));
  assert.deepEqual(six, ['cover (page 1)', 'page 2', 'page 3', 'page 4', 'page 5', 'back cover (page 6)']);
  assert.equal(pageDescription(4, 5), 'page 5', 'no back cover with an odd count');
  assert.equal(pageDescription(1, 2), 'page 2', 'no back cover with two pages');
  assert.equal(coverOptionText(0, 'A'), 'Page 1 (current) – A');
  assert.equal(coverOptionText(2, 'C'), 'Page 3 – C');
});

test('dragging a page moves it to the drop position', () => {
  const abcd = ['A', 'B', 'C', 'D'];
  const cases = [
    // source, thumbnail under the pointer, right half?, result
    [0, 2, true, 'BCAD'],   // A onto the right half of C
    [3, 1, false, 'ADBC'],  // D onto the left half of B
    [1, 1, false, 'ABCD'],  // onto itself, either half
    [1, 1, true, 'ABCD'],
    [0, 3, true, 'BCDA'],   // after the last one
    [3, 0, false, 'DABC'],  // before the first one
    [0, 1, false, 'ABCD'],  // just before its right neighbour: no move
  ];
  for (const [source, over, after, expected] of cases) {
    assert.equal(moveItem(abcd, source, dropIndex(over, after)).join(''), expected, `${source} -> ${over} ${after}`);
  }
  // The right half of the last thumbnail of a row and the left half of the
  // first of the next row are the same gap.
  assert.deepEqual(moveItem(abcd, 0, dropIndex(1, true)), moveItem(abcd, 0, dropIndex(2, false)));
  assert.deepEqual(abcd, ['A', 'B', 'C', 'D'], 'the given list is left alone');
});

test('the estimate adds the sound and each page to the base', () => {
  assert.equal(estimateTotal(1000, [], false), 1000);
  assert.equal(estimateTotal(1000, [], SOUND_ESTIMATE), 1000 + 34816);
  assert.equal(estimateTotal(1000, ['x'.repeat(10), 'y'.repeat(5)], false), 1000 + 10 + 120 + 5 + 120);
});

test('the estimate reads in KB below one MB and in MB with one decimal from there', () => {
  const cases = [
    [0, false, '1 KB'],
    [511, false, '1 KB'],
    [1535, false, '1 KB'],
    [1536, false, '2 KB'],
    [1048575, false, '1024 KB'],
    [1048576, false, '1.0 MB'],
    [1048576, true, 'up to 1.0 MB'],
    [1048575, true, 'up to 1024 KB'],
    [1.5 * 1048576, false, '1.5 MB'],
    [123 * 1048576, false, '123.0 MB'],
  ];
  for (const [total, phone, expected] of cases) assert.equal(estimateSizeText(total, phone), expected, `${total}`);
});

test('start-up waits until 1400 ms after navigation, never a negative time', () => {
  assert.equal(startupDelay(0), 1400);
  assert.equal(startupDelay(400.5), 999.5);
  assert.equal(startupDelay(1400), 0);
  assert.equal(startupDelay(5000), 0);
});
