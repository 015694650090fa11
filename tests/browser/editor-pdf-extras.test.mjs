// "Keep links and text from PDFs" through the real editor in Chromium,
// beside the shared editor checks (lib/editor-checks.mjs, which check the
// book made from the fixture brochure): the links follow the pages when
// they move or go; the size estimate counts what they add; and with the
// switch off the book is exactly the one its page images alone make.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { startEditorSuite } from './lib/editor-page.mjs';
import { addPages, bookPageSources, createAndDownload, openEditor, setControl } from './lib/create-fixtures.mjs';
import { createBookFromPdfs } from './lib/book-from-pdfs.mjs';
import { readBookExtras } from './lib/book-extras-checks.mjs';
import { RECORD_ID } from '../../web/book/record.js';
import {
  MAIL_LINK, OUTLINE, WEB_LINK, extrasPdf,
} from '../fixtures/pdf-extras.mjs';

let suite;
let folder;
let pdfPath;
before(async () => {
  suite = await startEditorSuite();
  folder = mkdtempSync(join(tmpdir(), 'vellumo-extras-'));
  pdfPath = join(folder, 'Field guide.pdf');
  writeFileSync(pdfPath, await extrasPdf());
});
after(async () => {
  await suite?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

/** Opens the book from disk, as a reader would, and reads what it keeps from its PDFs. */
async function readBook(html) {
  const path = join(folder, `book-${Date.now()}.html`);
  writeFileSync(path, html);
  const page = await suite.browser.newPage();
  try {
    await page.goto(pathToFileURL(path).href);
    await page.waitForFunction(() => document.body.classList.contains('is-ready'), null, { timeout: 30_000 });
    return await page.evaluate(readBookExtras);
  } finally {
    await page.close();
  }
}

const titleOf = (entry) => entry.title.replace('\u0007', '');

/** The book information's estimate in KB. */
async function estimateKb(page) {
  const text = await page.$eval('#sum-size', (cell) => cell.textContent);
  assert.match(text, /^\d+ KB$/);
  return Number.parseInt(text, 10);
}

test('links and contents follow the pages when the cover changes or a page goes; the estimate counts them', async () => {
  const page = await openEditor(suite.browser, suite.server.url);
  await page.setInputFiles('#input-pdf', pdfPath);
  await page.waitForFunction(() => document.querySelectorAll('#grid .thumb').length === 4, null, { timeout: 120_000 });

  // The switch adds what the generator writes for the extras, to the KB.
  const without = await estimateKb(page);
  const plain = (await createAndDownload(page)).html;
  await setControl(page, 'pdf-extras', true);
  const withExtras = await estimateKb(page);
  const kept = (await createAndDownload(page)).html;
  assert.ok(kept.length > plain.length, 'the extras add to the book');
  assert.ok(Math.abs((withExtras - without) - (kept.length - plain.length) / 1024) <= 1,
    `estimate grew ${withExtras - without} KB, the book ${((kept.length - plain.length) / 1024).toFixed(1)} KB`);

  // Page 3 becomes the cover (pages now 3, 1, 2, 4), then page 4 is removed.
  await page.selectOption('#cover', '2');
  await page.click('#grid .thumb:nth-child(4) .thumb__remove', { force: true });
  await page.waitForFunction(() => document.querySelectorAll('#grid .thumb').length === 3);
  const book = await readBook((await createAndDownload(page)).html);
  // Page 1's link to page 3 now leads to the cover; page 2's link to the removed appendix is gone.
  assert.deepEqual(book.links, [[], [WEB_LINK, '#page=cover'], [MAIL_LINK]]);
  // Contents in the outline's order; the appendix's entry went with its page.
  assert.deepEqual(book.contents, [
    [titleOf(OUTLINE[0]), '#page=1'], [titleOf(OUTLINE[1]), '#page=2'], [titleOf(OUTLINE[2]), '#page=cover'],
    [titleOf(OUTLINE[4]), '#page=2'],
  ]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A book without its record, which names the pages as the editor did ("Guide p1" or "page-1.jpg").
const withoutRecord = (html) => html.replace(new RegExp(`<script type="application/json" id="${RECORD_ID}">[^<]*</script>\\n?`), '');

test('with the switch off, the book is exactly the one its page images alone make, but for the pages\' names', async () => {
  const fromPdf = await createBookFromPdfs(suite.browser, suite.server.url, [pdfPath], { extras: false, title: 'Guide' });
  const sources = bookPageSources(fromPdf);
  assert.equal(sources.length, 4);

  // The same JPEGs as image files, in the same order, with the same title.
  const page = await openEditor(suite.browser, suite.server.url);
  await addPages(page, sources.map((src, i) => ({
    name: `page-${i + 1}.jpg`, mimeType: 'image/jpeg', buffer: Buffer.from(src.slice(src.indexOf(',') + 1), 'base64'),
  })));
  await setControl(page, 'title', 'Guide');
  const fromImages = (await createAndDownload(page)).html;
  assert.notEqual(withoutRecord(fromPdf), fromPdf, 'the book has its record');
  assert.ok(withoutRecord(fromPdf) === withoutRecord(fromImages), 'the two books differ');
  await page.close();
});
