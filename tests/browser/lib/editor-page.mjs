// Drives the editor page in Chromium for the editor's browser tests: opening
// it, handing it files through its pickers and drops, and reading back the
// page grid, the status line and the busy overlay.
import { encodePng } from './png.mjs';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveFolder } from './serve.mjs';

export const WEB_ROOT = fileURLToPath(new URL('../../../build/web', import.meta.url));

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

/** Natural sizes of the pages' images, in grid order, once they have decoded. */
export function pageSizes(page) {
  return page.$$eval('#grid .thumb__image', (images) => Promise.all(images.map(async (image) => {
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  })));
}

export function statusOf(page) {
  return page.$eval('#status', (status) => ({
    text: status.textContent,
    kind: status.classList.contains('status--error') ? 'error' : status.classList.contains('status--ok') ? 'ok' : 'plain',
    shown: getComputedStyle(status).display !== 'none' && !status.closest('[hidden]'),
  }));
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
