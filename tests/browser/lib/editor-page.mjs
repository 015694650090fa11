// Drives the editor page in Chromium for the editor's browser tests: opening
// it, handing it files through its pickers and drops, and reading back the
// page grid, the status line and the busy overlay.
import { deflateSync } from 'node:zlib';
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

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A PNG of one colour, [r, g, b, a]. */
export function png(width, height, rgba = [120, 110, 250, 255]) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  const row = Buffer.alloc(1 + width * 4);
  for (let x = 0; x < width; x += 1) row.set(rgba, 1 + x * 4);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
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
