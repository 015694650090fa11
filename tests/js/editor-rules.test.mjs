import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  SOUND_ESTIMATE, countPhrase, coverOptionText, defaultTitle, dropIndex, estimateSizeText, estimateTotal, hasBackCover,
  isImage, isPdf, moveItem, nameCollationLocale, pageDescription, pdfPageName, sortByName, startupDelay,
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

test('defaultTitle: folder name for picked folder images, base name for PDFs, else nothing', () => {
  const cases = [
    [undefined, ''],
    [{ name: 'a.png', type: 'image/png', webkitRelativePath: 'Holiday/day1/a.png' }, 'Holiday'],
    [{ name: 'a.png', type: 'image/png', webkitRelativePath: '' }, ''],
    [{ name: 'a.png', type: 'image/png' }, ''],
    [{ name: 'Annual Report.PDF', type: '' }, 'Annual Report'],
    [{ name: 'Report.pdf', type: 'application/pdf', webkitRelativePath: 'Docs/Report.pdf' }, 'Report'],
    [{ name: 'notes.txt', type: 'text/plain', webkitRelativePath: 'Docs/notes.txt' }, ''],
  ];
  for (const [file, expected] of cases) assert.equal(defaultTitle(file), expected, JSON.stringify(file));
});

test('names sort numerically, ignoring case and accents, and equal names keep batch order', () => {
  const names = (files) => files.map((file) => file.name);
  assert.deepEqual(names(sortByName([{ name: 'page10.png' }, { name: 'Page1.png' }, { name: 'page2.png' }])),
    ['Page1.png', 'page2.png', 'page10.png']);
  const equal = [{ name: 'á.png', n: 1 }, { name: 'b.png', n: 2 }, { name: 'A.png', n: 3 }, { name: 'a.png', n: 4 }];
  assert.deepEqual(sortByName(equal).map((file) => file.n), [1, 3, 4, 2]);
  const input = [{ name: 'b' }, { name: 'a' }];
  sortByName(input);
  assert.deepEqual(names(input), ['b', 'a'], 'the given list is left alone');
});

test('a C or POSIX system locale still orders names ignoring case', () => {
  const cases = [
    // the runtime's default locale, the one names are ordered in
    ['en-US-u-va-posix', 'en-US'],
    ['en-US-u-nu-latn-va-posix', 'en-US-u-nu-latn'],
    ['en-US', 'en-US'],
    ['de-DE-u-co-phonebk', 'de-DE-u-co-phonebk'],
    ['und', 'und'],
  ];
  for (const [runtime, used] of cases) assert.equal(nameCollationLocale(runtime), used, runtime);
  // What the POSIX variant does, and what its replacement does instead.
  const order = (locale) => ['b.png', 'P1.png', 'a.png'].sort(new Intl.Collator(locale, { numeric: true, sensitivity: 'base' }).compare);
  assert.deepEqual(order('en-US-u-va-posix'), ['P1.png', 'a.png', 'b.png']);
  assert.deepEqual(order(nameCollationLocale('en-US-u-va-posix')), ['a.png', 'b.png', 'P1.png']);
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
