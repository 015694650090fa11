// Drives the editor page in Chromium for the editor's browser tests: opening
// it, handing it files through its pickers and drops, and reading back the
// page grid, the status line and the busy overlay.
import '../../lib/current-build.mjs';
import { execFileSync } from 'node:child_process';
import { encodePng } from './png.mjs';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveFolder } from './serve.mjs';
import { gridPictureColours, inkOfColour } from './grid-pictures.mjs';

export const WEB_ROOT = fileURLToPath(new URL('../../../build/web', import.meta.url));
const POLICY_TOOL = fileURLToPath(new URL('../../../build/cmake/tests/vellumo-page-policy', import.meta.url));

/** The content security policy the host sends with the editor page, for this build. */
export function hostPolicy() {
  return execFileSync(POLICY_TOOL, { encoding: 'utf8' }).trim();
}

/** Starts the server and the browser once per test file. */
export async function startEditorSuite() {
  const server = await serveFolder(WEB_ROOT);
  const browser = await launchChromium();
  return {
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

/** A fresh editor page; page errors fail the test that reads `errors`. */
export async function openEditor(suite, viewport = { width: 1280, height: 800 }) {
  const page = await suite.browser.newPage({ viewport });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  await page.goto(`${suite.server.url}/`);
  await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);
  return page;
}

/** A PNG of one colour, [r, g, b, a]. */
export function png(width, height, rgba = [120, 110, 250, 255]) {
  return encodePng(width, height, 4, () => rgba);
}

const TYPES = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', pdf: 'application/pdf', txt: 'text/plain', gif: 'image/gif' };

/** A file for Playwright's setInputFiles; the media type follows the name unless given. */
export function fileSpec(name, buffer, mimeType) {
  const extension = name.split('.').pop().toLowerCase();
  return { name, mimeType: mimeType ?? TYPES[extension] ?? 'application/octet-stream', buffer: Buffer.from(buffer) };
}

/** A small PNG file named `name`, its width telling it apart from others. */
export function pngFile(name, width = 30, height = 40) {
  return fileSpec(name, png(width, height));
}

/** Names of the pages, in grid order. */
export function pageNames(page) {
  return page.$$eval('#grid .thumb', (thumbs) => thumbs.map((thumb) => thumb.title));
}

/**
 * Natural sizes of the pages' images, in book order, as the book shows
 * them: read from the preview (the grid may show smaller thumbnails).
 */
export async function pageSizes(page) {
  return (await bookPages(page)).pages.map(({ width, height }) => [width, height]);
}

/**
 * Opens the preview and reads the book in it: its aspect ratio and, per
 * page, the image's natural size and media type. Closes the preview again.
 */
export async function bookPages(page) {
  await page.evaluate(() => document.getElementById('preview').click());
  const frame = await (await page.waitForSelector('#preview-frame')).contentFrame();
  await frame.waitForSelector('#book');
  const book = await frame.$eval('#book', async (element) => ({
    ratio: Number(element.dataset.ratio),
    pages: await Promise.all([...element.querySelectorAll('img.page__art')].map(async (image) => {
      await image.decode();
      return { width: image.naturalWidth, height: image.naturalHeight, type: image.src.slice(5, image.src.indexOf(';')) };
    })),
  }));
  await page.evaluate(() => document.getElementById('preview-close').click());
  return book;
}

/**
 * How dark the grid's picture of the page at `index` is inside `box`
 * ([left, top, right, bottom] as fractions of the picture): 0 for white,
 * 1 for black.
 */
export async function inkOf(page, index, box) {
  return inkOfColour((await page.evaluate(gridPictureColours, box))[index]);
}

/**
 * The status line the user sees: the sidebar's in the editor view, its
 * twin under the drop zone while the book is empty.
 */
export function statusOf(page) {
  return page.evaluate(() => {
    const lines = ['status', 'welcome-status'].map((id) => document.getElementById(id));
    const shown = (line) => getComputedStyle(line).display !== 'none' && !line.closest('[hidden]');
    const line = lines.find(shown) ?? lines[0];
    return {
      text: line.textContent,
      kind: line.classList.contains('status--error') ? 'error' : line.classList.contains('status--ok') ? 'ok' : 'plain',
      shown: shown(line),
    };
  });
}

/**
 * Records every state the busy overlay shows ("title|detail", or "hidden")
 * into window.__busySteps, for `busySteps` to read.
 */
export function recordBusy(page) {
  return page.evaluate(() => {
    window.__busySteps = [];
    const busy = document.getElementById('busy');
    const record = () => {
      const step = busy.hidden ? 'hidden'
        : `${document.getElementById('busy-text').textContent}|${document.getElementById('busy-detail').textContent}`;
      if (window.__busySteps.at(-1) !== step) window.__busySteps.push(step);
    };
    new MutationObserver(record).observe(busy, { attributes: true, childList: true, characterData: true, subtree: true });
  });
}

export function busySteps(page) {
  return page.evaluate(() => window.__busySteps);
}

/**
 * Watches for the end of the next batch: the overlay hidden again (setting
 * the attribute is recorded even when it was already hidden) or, for a
 * batch that never shows it, a new status text.
 */
export function watchBatch(page) {
  return page.evaluate(() => {
    window.__batchEnded = false;
    const busy = document.getElementById('busy');
    const observer = new MutationObserver(() => {
      if (busy.hidden) {
        window.__batchEnded = true;
        observer.disconnect();
      }
    });
    observer.observe(busy, { attributes: true, attributeFilter: ['hidden'] });
    observer.observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
  });
}

export function batchEnded(page) {
  return page.waitForFunction(() => window.__batchEnded, null, { timeout: 180_000 });
}

/** Feeds files to one of the pickers and waits until the batch has ended. */
export async function pick(page, files, input = '#input-files') {
  await watchBatch(page);
  await page.setInputFiles(input, files);
  await batchEnded(page);
}
