// Makes a book from PDF files through the real editor in Chromium, the way
// a user does: "Import PDF" with the files, "Keep links and text from PDFs"
// switched on, "Create Flipbook", and the downloaded document read back.
// The editor imports PDFs in file-name order.
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { launchChromium } from './chromium.mjs';
import { serveFolder } from './serve.mjs';
import { WEB_ROOT } from './editor-page.mjs';

/**
 * Imports the PDFs (paths) into a fresh editor in `browser`, served at
 * `url`, and returns the book's HTML. `extras` sets the switch; `title` the
 * book title (empty: the title the import suggests).
 */
export async function createBookFromPdfs(browser, url, paths, { extras = true, title = '' } = {}) {
  const page = await browser.newPage({ acceptDownloads: true });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  try {
    await page.goto(`${url}/index.html`);
    await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);
    const files = await Promise.all(paths.map(async (path) => ({
      name: basename(path), mimeType: 'application/pdf', buffer: await readFile(path),
    })));
    await page.setInputFiles('#input-pdf', files);
    // The batch has ended when the grid shows its pages and the overlay is gone.
    await page.waitForFunction(() => document.querySelectorAll('#grid .thumb').length > 0
      && document.getElementById('busy').hidden, null, { timeout: 180_000 });
    const status = await page.$eval('#status', (line) => (line.classList.contains('status--error') ? line.textContent : ''));
    if (status) throw new Error(`the import failed: ${status}`);
    await page.evaluate(({ extras, title }) => {
      const set = (id, value, key) => {
        const control = document.getElementById(id);
        control[key] = value;
        control.dispatchEvent(new Event('input', { bubbles: true }));
        control.dispatchEvent(new Event('change', { bubbles: true }));
      };
      set('pdf-extras', extras, 'checked');
      if (title) set('title', title, 'value');
    }, { extras, title });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#generate')]);
    const html = await readFile(await download.path(), 'utf8');
    if (errors.length > 0) throw errors[0];
    return html;
  } finally {
    await page.close();
  }
}

/**
 * The books made from each list of PDFs (paths) with "Keep links and text
 * from PDFs" on, one editor after another in a Chromium of their own.
 */
export async function booksFromPdfs(lists) {
  const server = await serveFolder(WEB_ROOT);
  const browser = await launchChromium();
  try {
    const books = [];
    for (const paths of lists) books.push(await createBookFromPdfs(browser, server.url, paths));
    return books;
  } finally {
    await browser.close();
    await server.close();
  }
}
