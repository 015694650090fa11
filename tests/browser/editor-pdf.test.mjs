// PDF import in Chromium: raster sizes, rotation, white backgrounds, page
// names, the busy details, and PDFs that cannot be opened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startEditorSuite, openEditor, fileSpec, pngFile, pick, pageNames, pageSizes, statusOf, recordBusy, busySteps,
} from './lib/editor-page.mjs';
import { A4_LANDSCAPE, LETTER, brochure, damagedPdf, encryptedPdf, makePdf } from './lib/pdf-fixtures.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

/** The [r, g, b] at (x, y) of the page image at `index` of the grid. */
function pixel(page, index, x, y) {
  return page.evaluate(async ({ index, x, y }) => {
    const image = document.querySelectorAll('#grid .thumb__image')[index];
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
  }, { index, x, y });
}

const isWhite = (rgb) => rgb.every((value) => value >= 245);
const isDark = (rgb) => rgb.every((value) => value <= 80);

test('pages are rendered 2000 px on the long side as JPEGs, rotated as displayed, on white', async () => {
  const page = await openEditor(suite);
  await pick(page, [
    fileSpec('letter.pdf', await makePdf([LETTER])),
    fileSpec('landscape.pdf', await makePdf([A4_LANDSCAPE])),
    fileSpec('turned.pdf', await makePdf([LETTER], { rotate: 90 })),
  ]);
  assert.deepEqual(await pageNames(page), ['letter p1', 'landscape p1', 'turned p1']);
  assert.deepEqual(await pageSizes(page), [[1545, 2000], [2000, 1413], [2000, 1545]]);
  const sources = await page.$$eval('#grid .thumb__image', (images) => images.map((image) => image.src.slice(0, 23)));
  assert.deepEqual(sources, Array(3).fill('data:image/jpeg;base64,'));

  // The dark square sits at the top left of the unrotated page; the page has no background of its own.
  assert.ok(isDark(await pixel(page, 0, 180, 180)), 'square drawn');
  assert.ok(isWhite(await pixel(page, 0, 1400, 1900)), 'empty area white, not black');
  // Turned a quarter clockwise, the top left corner moves to the top right.
  assert.ok(isDark(await pixel(page, 2, 1820, 180)), 'square at the top right once rotated');
  assert.ok(isWhite(await pixel(page, 2, 180, 180)));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a three-page PDF gives numbered pages and a busy detail per page', async () => {
  const page = await openEditor(suite);
  await recordBusy(page);
  await pick(page, [fileSpec('Brochure.pdf', await brochure())]);
  assert.deepEqual(await pageNames(page), ['Brochure p1', 'Brochure p2', 'Brochure p3']);
  assert.deepEqual(await busySteps(page), [
    'Importing PDF…|Brochure.pdf · page 1 of 3',
    'Importing PDF…|Brochure.pdf · page 2 of 3',
    'Importing PDF…|Brochure.pdf · page 3 of 3',
    'hidden',
  ]);
  assert.equal(await page.inputValue('#title'), 'Brochure');
  await page.close();
});

test('a name ending in .PDF loses that ending, and the PDF picker takes one file', async () => {
  const page = await openEditor(suite);
  await pick(page, [fileSpec('SCAN.PDF', await makePdf([LETTER, LETTER]), '')], '#input-pdf');
  assert.deepEqual(await pageNames(page), ['SCAN p1', 'SCAN p2']);
  assert.equal(await page.inputValue('#title'), 'SCAN');
  await page.close();
});

test('a PDF that cannot be opened fails its whole batch', async () => {
  const cases = [
    ['locked.pdf', await encryptedPdf(), /^Could not read that file: .*password/i],
    ['broken.pdf', await damagedPdf(), /^Could not read that file: ./],
    ['fake.pdf', Buffer.from('just some text'), /^Could not read that file: ./],
  ];
  const page = await openEditor(suite);
  await pick(page, [pngFile('keep.png')]);
  for (const [name, bytes, message] of cases) {
    // A good PDF first: its pages are already made when the bad one fails.
    await pick(page, [fileSpec('good.pdf', await makePdf([LETTER])), fileSpec(name, bytes), pngFile('z.png')]);
    assert.deepEqual(await pageNames(page), ['keep.png'], name);
    const status = await statusOf(page);
    assert.match(status.text, message, name);
    assert.equal(status.kind, 'error');
    assert.equal(await page.isHidden('#busy'), true);
  }
  assert.equal(await page.inputValue('#title'), '', 'no title from a failed batch');
  await page.close();
});
