// PDF import in Chromium: raster sizes, rotation, white backgrounds, page
// names and order, the busy details, scans and fonts of every kind drawn
// under the app's own policy, damaged images, PDFs that cannot be opened,
// passwords, and Cancel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  WEB_ROOT, startEditorSuite, openEditor, hostPolicy, fileSpec, pngFile, pick, pageNames, bookPages, inkOf,
  statusOf, recordBusy, busySteps, watchBatch, batchEnded,
} from './lib/editor-page.mjs';
import { serveFolder } from './lib/serve.mjs';
import {
  A4_LANDSCAPE, LETTER, PHOTO_LEFT, bandOf, bandedPdf, brochure, brokenImagePdf, damagedPdf, encryptedPdf, makePdf, pagelessPdf, photoPdf, slowPdf,
} from './lib/pdf-fixtures.mjs';
import { SCAN_INK, ccittScan, jbig2Scan, jpeg2000Scan } from './lib/scan-fixtures.mjs';
import { FONT_INK, cidCmapPdf, cidIdentityPdf, standardFontPdf, trueTypePdf, type3Pdf } from './lib/font-fixtures.mjs';

let suite;
// The same editor served with the host's content security policy.
let policed;
before(async () => {
  suite = await startEditorSuite();
  policed = { ...suite, server: await serveFolder(WEB_ROOT, { policy: hostPolicy() }) };
});
after(async () => {
  await policed?.server.close();
  await suite?.close();
});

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

/** Records what the page and its workers report: console errors, policy violations, failed requests. */
function watchTrouble(page) {
  const trouble = [];
  page.on('console', (message) => { if (message.type() === 'error') trouble.push(`console: ${message.text()}`); });
  page.on('requestfailed', (request) => trouble.push(`request: ${request.url()} ${request.failure()?.errorText}`));
  page.on('worker', (worker) => worker.on('console', (message) => {
    if (message.type() === 'error') trouble.push(`worker: ${message.text()}`);
  }));
  return trouble;
}

test('scans, fonts of every kind and photos are drawn under the app\'s policy, nothing refused', async () => {
  const cases = [
    // file, its ink
    ['scan g4.pdf', ccittScan(), SCAN_INK],
    ['scan jbig2.pdf', await jbig2Scan(), SCAN_INK],
    ['scan jpeg2000.pdf', await jpeg2000Scan(), SCAN_INK],
    ['font cid cmap.pdf', await cidCmapPdf(), FONT_INK],
    ['font cid identity.pdf', await cidIdentityPdf(), FONT_INK],
    ['font standard.pdf', await standardFontPdf(), FONT_INK],
    ['font truetype.pdf', await trueTypePdf(), FONT_INK],
    ['font type3.pdf', await type3Pdf(), FONT_INK],
    ['photo.pdf', await photoPdf(), PHOTO_LEFT],
  ];
  const page = await openEditor(policed);
  const trouble = watchTrouble(page);
  await page.evaluate(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await pick(page, cases.map(([name, bytes]) => fileSpec(name, bytes)));
  const names = await pageNames(page);
  assert.deepEqual(names, [...cases.map(([name]) => name)].sort().map((name) => `${name.slice(0, -4)} p1`));
  for (const [name, , box] of cases) {
    const index = names.indexOf(`${name.slice(0, -4)} p1`);
    const ink = await inkOf(page, index, box);
    assert.ok(ink > 0.02, `${name}: drawn (ink ${ink.toFixed(3)})`);
    assert.ok(await inkOf(page, index, BLANK) < 0.01, `${name}: nothing where the page is empty`);
  }
  assert.deepEqual(await statusOf(page), { text: '', kind: 'plain', shown: false });
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(trouble, []);
  assert.deepEqual(page.errors, []);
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

test('a PDF that cannot be opened, or has no pages, fails its whole batch and names itself', async () => {
  const cases = [
    ['broken.pdf', await damagedPdf(), 'Nothing was imported: broken.pdf is not a PDF the importer can read.'],
    ['fake.pdf', Buffer.from('just some text'), 'Nothing was imported: fake.pdf is not a PDF the importer can read.'],
    ['empty.pdf', await pagelessPdf(), 'Nothing was imported: empty.pdf has no pages.'],
  ];
  for (const start of ['welcome', 'editor']) {
    const page = await openEditor(suite);
    if (start === 'editor') await pick(page, [pngFile('keep.png')]);
    for (const [name, bytes, message] of cases) {
      await pick(page, [fileSpec('a good.pdf', await makePdf([LETTER])), fileSpec(name, bytes), pngFile('z.png')]);
      assert.deepEqual(await pageNames(page), start === 'editor' ? ['keep.png'] : [], name);
      const status = await statusOf(page);
      assert.equal(status.text, message, name);
      assert.equal(status.kind, 'error');
      // On the start screen the message shows under the drop zone.
      assert.equal(status.shown, true, `${name} on the ${start} view`);
      assert.equal(await page.isHidden('#busy'), true);
    }
    assert.equal(await page.inputValue('#title'), '', 'no title from a failed batch');
    await page.close();
  }
});

/** Waits for the password prompt and answers it with `password`, or cancels it (null). */
async function answerPrompt(page, password) {
  await page.waitForSelector('#password[open]');
  if (password === null) {
    await page.click('#password-cancel');
  } else {
    await page.fill('#password-input', password);
    await page.press('#password-input', 'Enter');
  }
  await page.waitForSelector('#password:not([open])', { state: 'attached' });
}

test('a protected PDF asks for its password until it opens; Cancel fails the batch', async () => {
  const locked = fileSpec('locked.pdf', await encryptedPdf());
  const page = await openEditor(suite);
  await watchBatch(page);
  await page.setInputFiles('#input-files', [locked]);
  await page.waitForSelector('#password[open]');
  assert.equal(await page.textContent('#password-text'), '“locked.pdf” is protected. Enter its password to import it.');
  assert.equal(await page.textContent('#password-error'), '');
  await answerPrompt(page, 'not it');
  await page.waitForSelector('#password[open]');
  assert.equal(await page.textContent('#password-error'), 'That password did not open it. Try again.');
  assert.equal(await page.inputValue('#password-input'), '', 'the wrong password is cleared');
  await answerPrompt(page, 'reader-secret');
  await batchEnded(page);
  assert.deepEqual(await pageNames(page), ['locked p1']);
  assert.equal(await page.inputValue('#title'), 'locked');

  await watchBatch(page);
  await page.setInputFiles('#input-files', [locked, pngFile('z.png')]);
  await answerPrompt(page, null);
  await batchEnded(page);
  assert.deepEqual(await pageNames(page), ['locked p1']);
  assert.deepEqual(await statusOf(page),
    { text: 'Nothing was imported: locked.pdf is protected, and no password was given.', kind: 'error', shown: true });
  await page.close();
});

test('Cancel stops a PDF in the middle of a page and adds nothing of the batch', async () => {
  const page = await openEditor(suite);
  await watchBatch(page);
  await page.setInputFiles('#input-files', [
    fileSpec('a quick.pdf', await makePdf([LETTER])), fileSpec('slow.pdf', await slowPdf()), pngFile('z.png'),
  ]);
  await page.waitForFunction(() => document.getElementById('busy-detail').textContent.startsWith('slow.pdf · page 1 of 1'));
  await page.click('#busy-cancel');
  await batchEnded(page);
  assert.deepEqual(await statusOf(page), { text: 'Import cancelled.', kind: 'plain', shown: true });
  assert.equal(await page.isVisible('#welcome'), true, 'nothing added');
  assert.equal(await page.inputValue('#title'), '');
  // The next batch runs as usual.
  await pick(page, [fileSpec('next.pdf', await makePdf([LETTER]))]);
  assert.deepEqual(await pageNames(page), ['next p1']);
  await page.close();
});
