// "Keep links and text from PDFs" through the real editor: the book made
// from the fixture brochure carries its links, contents and text with
// nothing of its hostile strings running; the links follow the pages when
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
import {
  CONTROL_LINE, IMAGE_BREAKER, MAIL_LINK, OUTLINE, QUOTES, REFUSED_LINKS, SCRIPT_BREAKER, WEB_LINK, WORD, extrasPdf,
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

/**
 * Opens the book from disk and reads what a reader would meet: per page its
 * link hotspots and its text layer, the contents list, its scripts and
 * event attributes, whether anything ran, and every request it made.
 */
async function readBook(html) {
  const path = join(folder, `book-${Date.now()}.html`);
  writeFileSync(path, html);
  const page = await suite.browser.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(error));
  page.on('dialog', (dialog) => { errors.push(new Error(`a dialog opened: ${dialog.message()}`)); dialog.dismiss(); });
  try {
    await page.goto(pathToFileURL(path).href);
    await page.waitForFunction(() => document.body.classList.contains('is-ready'), null, { timeout: 30_000 });
    const book = await page.evaluate(() => ({
      pages: [...document.querySelectorAll('#book .page')].map((element) => ({
        links: [...element.querySelectorAll('a.page__link')].map((a) => a.getAttribute('href')),
      })),
      // The text a book carries, which the reader lays over the pages near those on screen.
      text: JSON.parse(document.getElementById('book-text')?.textContent ?? '[]')
        .map((runs) => (runs ?? []).map((run) => run[4]).join('')),
      webLinks: [...document.querySelectorAll('a.page__link[target]')].map((a) => ({ href: a.getAttribute('href'), target: a.target, rel: a.rel })),
      contents: [...document.querySelectorAll('.contents__entry')].map((a) =>
        [a.querySelector('.contents__title').textContent, a.getAttribute('href')]),
      hrefs: [...document.querySelectorAll('[href]')].map((element) => element.getAttribute('href')),
      scripts: [...document.scripts].filter((script) => !script.type).length,
      handlers: [...document.querySelectorAll('*')].flatMap((element) =>
        [...element.attributes].filter((attribute) => /^on/i.test(attribute.name)).map((attribute) => attribute.name)),
      pwned: window.__pwned,
    }));
    return { ...book, requests: requests.filter((url) => !url.startsWith('data:') && url !== pathToFileURL(path).href), errors };
  } finally {
    await page.close();
  }
}

const titleOf = (entry) => entry.title.replace('\u0007', '');

test('the book keeps the PDF\'s links, contents and text, and nothing of its hostile strings runs', async () => {
  const book = await readBook(await createBookFromPdfs(suite.browser, suite.server.url, [pdfPath]));

  // Page 1 links to page 3 (#page=2), page 2 by name to page 4, the back cover; the other schemes are gone.
  assert.deepEqual(book.pages.map((page) => page.links), [[WEB_LINK, '#page=2'], ['#page=back', MAIL_LINK], [], []]);
  for (const href of book.hrefs) assert.doesNotMatch(href, /^\s*(javascript|file):/i);
  for (const refused of REFUSED_LINKS) assert.ok(!book.hrefs.includes(refused));
  for (const link of book.webLinks) {
    assert.equal(link.target, '_blank');
    assert.deepEqual(link.rel.split(' ').sort(), ['noopener', 'noreferrer']);
  }
  assert.deepEqual(book.contents, OUTLINE.map((entry, i) => [titleOf(entry), ['#page=cover', '#page=1', '#page=2', '#page=back', '#page=1'][i]]));

  // The text reads back exactly where it was, the control character dropped.
  assert.match(book.text[2], new RegExp(`\\b${WORD}\\b`));
  for (const line of [SCRIPT_BREAKER, IMAGE_BREAKER, QUOTES, CONTROL_LINE.readBack]) {
    assert.ok(book.text[1].includes(line), `page 2 reads back ${line}`);
  }

  // The engine and the reader; no script or handler came in with the text.
  assert.equal(book.scripts, 2);
  assert.deepEqual(book.handlers, []);
  assert.equal(book.pwned, undefined);
  assert.deepEqual(book.errors, []);
  assert.deepEqual(book.requests, []);
});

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
  assert.deepEqual(book.pages.map((p) => p.links), [[], [WEB_LINK, '#page=cover'], [MAIL_LINK]]);
  // Contents in the outline's order; the appendix's entry went with its page.
  assert.deepEqual(book.contents, [
    [titleOf(OUTLINE[0]), '#page=1'], [titleOf(OUTLINE[1]), '#page=2'], [titleOf(OUTLINE[2]), '#page=cover'],
    [titleOf(OUTLINE[4]), '#page=2'],
  ]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with the switch off, the book is exactly the one its page images alone make', async () => {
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
  assert.ok(fromPdf === fromImages, 'the two books differ');
  await page.close();
});
