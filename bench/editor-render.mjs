// How responsive the editor stays with a 500-page book in headless Chromium:
// a cover change, a Delete of the selected page, a drag reorder, and undo
// and redo, each a change of the page list that the grid must follow.
// See lib/editor-actions.mjs for what each figure measures.
//
// Pages: 500 distinct small PNGs fed through the images picker.
import { launchChromium } from '../tests/browser/lib/chromium.mjs';
import { serveFolder } from '../tests/browser/lib/serve.mjs';
import { WEB_ROOT, fileSpec, pick, png } from '../tests/browser/lib/editor-page.mjs';
import { printTimings, timeEditorActions } from './lib/editor-actions.mjs';

const PAGES = 500;
const RUNS = Number(process.env.BENCH_RUNS) || 9;

/** 500 PNGs with a size and a colour each, so that no two images are alike. */
function pageFiles() {
  return Array.from({ length: PAGES }, (_, i) => fileSpec(
    `page-${String(i + 1).padStart(3, '0')}.png`,
    png(60 + (i % 40), 80 + (i % 23), [(i * 37) % 256, (i * 91) % 256, (i * 53) % 256, 255]),
  ));
}

const server = await serveFolder(WEB_ROOT);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(`${server.url}/`);
  await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);

  const importStart = performance.now();
  await pick(page, pageFiles());
  const imported = performance.now() - importStart;
  const count = await page.$$eval('#grid .thumb', (thumbs) => thumbs.length);
  if (count !== PAGES) throw new Error(`${count} pages in the grid, not ${PAGES}`);

  const rows = await timeEditorActions((fn, arg) => page.evaluate(fn, arg), { pages: PAGES, runs: RUNS });
  if (errors.length > 0) throw errors[0];
  console.log(`${PAGES} pages (imported in ${(imported / 1000).toFixed(1)} s); ${RUNS} runs each`);
  printTimings(rows);
} finally {
  await browser.close();
  await server.close();
}
