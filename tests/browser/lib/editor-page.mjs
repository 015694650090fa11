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
import { batchHasEnded, readPageNames, readStatus, recordBusySteps, watchBatchEnd } from './editor-state.mjs';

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
  return page.evaluate(readPageNames);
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

/** The status line the user sees: its text, kind and whether it shows. */
export async function statusOf(page) {
  const { text, kind, shown } = await page.evaluate(readStatus);
  return { text, kind, shown };
}

/** Records every state the busy overlay shows, for `busySteps` to read. */
export function recordBusy(page) {
  return page.evaluate(recordBusySteps);
}

export function busySteps(page) {
  return page.evaluate(() => window.__busySteps);
}

/** Watches for the end of the next batch, for `batchEnded` to wait on. */
export function watchBatch(page) {
  return page.evaluate(watchBatchEnd);
}

export function batchEnded(page) {
  return page.waitForFunction(batchHasEnded, null, { timeout: 180_000 });
}

/** Feeds files to one of the pickers and waits until the batch has ended. */
export async function pick(page, files, input = '#input-files') {
  await watchBatch(page);
  await page.setInputFiles(input, files);
  await batchEnded(page);
}
