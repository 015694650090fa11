// PDF import in Chromium, beside the shared editor checks
// (lib/editor-checks.mjs): raster sizes, rotation, white backgrounds, page
// names and order, the busy details, and a page whose image is damaged.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startEditorSuite, openEditor, fileSpec, pick, pageNames, bookPages, inkOf, statusOf, recordBusy, busySteps,
} from './lib/editor-page.mjs';
import { A4_LANDSCAPE, LETTER, bandOf, bandedPdf, brochure, brokenImagePdf, makePdf } from './lib/pdf-fixtures.mjs';
import { FONT_INK } from './lib/font-fixtures.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

// A corner of the page that every fixture leaves empty.
const BLANK = [0.6, 0.8, 0.95, 0.95];

test('pages are rendered 2000 px on the long side as JPEGs, rotated as displayed, on white', async () => {
  const page = await openEditor(suite);
  await pick(page, [
    fileSpec('letter.pdf', await makePdf([LETTER])),
    fileSpec('landscape.pdf', await makePdf([A4_LANDSCAPE])),
    fileSpec('turned.pdf', await makePdf([LETTER], { rotate: 90 })),
  ]);
  assert.deepEqual(await pageNames(page), ['landscape p1', 'letter p1', 'turned p1']);
  const book = await bookPages(page);
  assert.deepEqual(book.pages.map(({ width, height }) => [width, height]), [[2000, 1413], [1545, 2000], [2000, 1545]]);
  assert.deepEqual(book.pages.map(({ type }) => type), Array(3).fill('image/jpeg'));

  // The dark square sits at the top left of the unrotated page; the page has no background of its own.
  assert.ok(await inkOf(page, 1, [0.06, 0.05, 0.17, 0.13]) > 0.7, 'square drawn');
  assert.ok(await inkOf(page, 1, BLANK) < 0.01, 'empty area white, not black');
  // Turned a quarter clockwise, the top left corner moves to the top right.
  assert.ok(await inkOf(page, 2, [0.87, 0.06, 0.96, 0.17]) > 0.7, 'square at the top right once rotated');
  assert.ok(await inkOf(page, 2, [0.04, 0.06, 0.13, 0.17]) < 0.01);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('each page of a long PDF keeps its own picture and size, whatever the pages before it', async () => {
  const sizes = [LETTER, A4_LANDSCAPE, LETTER, LETTER, A4_LANDSCAPE, LETTER];
  const page = await openEditor(suite);
  await pick(page, [fileSpec('bands.pdf', await bandedPdf(sizes))]);
  const book = await bookPages(page);
  assert.deepEqual(book.pages.map(({ width, height }) => [width, height]),
    sizes.map((size) => (size === LETTER ? [1545, 2000] : [2000, 1413])));
  for (const [index] of sizes.entries()) {
    const [top, bottom] = bandOf(index);
    const inks = await Promise.all(sizes.map((_, other) => inkOf(page, other, [0, top + 0.01, 1, bottom - 0.01])));
    assert.deepEqual(inks.map((ink) => ink > 0.5), sizes.map((_, other) => other === index), `the bar of page ${index + 1}`);
  }
  await page.close();
});

test('a hairline page keeps a pixel on its short side, and the book a finite ratio', async () => {
  const page = await openEditor(suite);
  await pick(page, [fileSpec('ribbon.pdf', await makePdf([[14400, 1]]))]);
  const book = await bookPages(page);
  assert.deepEqual(book.pages.map(({ width, height }) => [width, height]), [[2000, 1]]);
  assert.equal(book.ratio, 2000);
  await page.close();
});

test('a three-page PDF gives numbered pages and a busy detail per page, with Cancel offered', async () => {
  const page = await openEditor(suite);
  await recordBusy(page);
  await page.evaluate(() => {
    const cancel = document.getElementById('busy-cancel');
    window.__cancelShown = false;
    new MutationObserver(() => { window.__cancelShown ||= !cancel.hidden; }).observe(cancel, { attributes: true });
  });
  await pick(page, [fileSpec('Brochure.pdf', await brochure())]);
  assert.deepEqual(await pageNames(page), ['Brochure p1', 'Brochure p2', 'Brochure p3']);
  // Opening first, then the page under way, counted as pages finish.
  assert.deepEqual(await busySteps(page), [
    'Importing PDF…|Brochure.pdf',
    'Importing PDF…|Brochure.pdf · page 1 of 3',
    'Importing PDF…|Brochure.pdf · page 2 of 3',
    'Importing PDF…|Brochure.pdf · page 3 of 3',
    'hidden',
  ]);
  assert.equal(await page.evaluate(() => window.__cancelShown), true);
  assert.equal(await page.inputValue('#title'), 'Brochure');
  await page.close();
});

test('the PDFs of a batch come in name order, numbers counted as numbers, and the first names the book', async () => {
  const page = await openEditor(suite);
  const chapter = (name, pages) => makePdf(Array(pages).fill(LETTER)).then((bytes) => fileSpec(name, bytes));
  await pick(page, [await chapter('ch10.pdf', 1), await chapter('Ch2.pdf', 2), await chapter('ch1.pdf', 1)]);
  assert.deepEqual(await pageNames(page), ['ch1 p1', 'Ch2 p1', 'Ch2 p2', 'ch10 p1']);
  assert.equal(await page.inputValue('#title'), 'ch1');
  await page.close();
});

test('a name ending in .PDF loses that ending, and the PDF picker takes one file', async () => {
  const page = await openEditor(suite);
  await pick(page, [fileSpec('SCAN.PDF', await makePdf([LETTER, LETTER]), '')], '#input-pdf');
  assert.deepEqual(await pageNames(page), ['SCAN p1', 'SCAN p2']);
  assert.equal(await page.inputValue('#title'), 'SCAN');
  await page.close();
});

test('a page with an image that cannot be decoded is kept, and the status names it', async () => {
  const page = await openEditor(suite);
  await pick(page, [fileSpec('photos.pdf', await brokenImagePdf()), fileSpec('notes.pdf', await makePdf([LETTER]))]);
  assert.deepEqual(await pageNames(page), ['notes p1', 'photos p1']);
  assert.ok(await inkOf(page, 1, FONT_INK) > 0.02, 'the rest of the page is drawn');
  assert.deepEqual(await statusOf(page), {
    text: 'photos p1: an image on this page could not be read.', kind: 'error', shown: true,
  });
  await page.close();
});

