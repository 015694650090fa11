// How fast a generated book opens in headless Chromium, and what it costs in
// memory, for books of 20, 200 and 500 pages.
//
// Ready time: from navigation start to the body getting is-ready (so it
// includes the load screen's 900 ms minimum). Goal: the 500-page book is
// ready within 1.5 s of the 20-page book.
// Memory: peak resident size of the book's renderer process (VmHWM) and the
// JS heap. Goal: no growth with every page decoded; only the opening four
// pages are decoded up front, so 480 more pages must cost far less than 480
// decoded page bitmaps.
//
// Every page is a distinct 800 × 1000 JPEG (about 110 KB), as a real book's
// pages would be, so no two pages share a decoded image (lib/jpeg-pages.mjs).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/lib/chromium.mjs';
import { jpegPage as page, PAGE_H, PAGE_W } from './lib/jpeg-pages.mjs';

const root = new URL('..', import.meta.url).pathname;
execFileSync(process.execPath, [join(root, 'scripts/book-texts.mjs')]);
const { buildBookDocument } = await import(pathToFileURL(join(root, 'web/book/generator.js')).href);

const SIZES = [20, 200, 500];
const RUNS = 3;
const DECODED_PAGE_BYTES = PAGE_W * PAGE_H * 4;
const READY_GOAL_MS = 1500;

const RECORD_READY = () => {
  new MutationObserver(() => {
    if (document.body?.classList.contains('is-ready') && !window.readyAt) window.readyAt = performance.now();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['class'] });
};

// Peak resident size, in bytes, of the browser's renderer processes, found
// through the browser's own process list.
async function rendererPeak(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let peak = 0;
  for (const { type, id } of processInfo) {
    if (type !== 'renderer') continue;
    try {
      const kb = Number(readFileSync(`/proc/${id}/status`, 'utf8').match(/^VmHWM:\s+(\d+) kB/m)?.[1] ?? 0);
      peak = Math.max(peak, kb * 1024);
    } catch { /* the process ended meanwhile */ }
  }
  return peak;
}

async function openOnce(url) {
  // A fresh browser per run, so each book has a renderer of its own.
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const tab = await context.newPage();
    await tab.addInitScript(RECORD_READY);
    await tab.goto(url, { waitUntil: 'commit', timeout: 120000 });
    await tab.waitForFunction(() => window.readyAt, null, { timeout: 120000, polling: 50 });
    // Let anything the reveal set off settle before reading memory.
    await tab.waitForTimeout(1500);
    const { readyAt, parsedAt } = await tab.evaluate(() => ({
      readyAt: window.readyAt,
      parsedAt: performance.getEntriesByType('navigation')[0].domInteractive,
    }));
    const cdp = await context.newCDPSession(tab);
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
    return { readyAt, parsedAt, heap, peak: await rendererPeak(browser) };
  } finally {
    await browser.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / 1048576).toFixed(0).padStart(6);

const dir = mkdtempSync(join(tmpdir(), 'vellumo-bench-book-'));
const rows = [];
try {
  for (const size of SIZES) {
    const html = buildBookDocument({
      title: `Bench ${size}`, pages: Array.from({ length: size }, (_, i) => page(i)), ratio: PAGE_W / PAGE_H,
    });
    const file = join(dir, `book-${size}.html`);
    writeFileSync(file, html);
    const runs = [];
    for (let r = 0; r < RUNS; r++) runs.push(await openOnce(pathToFileURL(file).href));
    rows.push({
      size, bytes: Buffer.byteLength(html),
      ready: median(runs.map((x) => x.readyAt)),
      parsed: median(runs.map((x) => x.parsedAt)),
      reader: median(runs.map((x) => x.readyAt - x.parsedAt)),
      peak: median(runs.map((x) => x.peak)),
      heap: median(runs.map((x) => x.heap)),
    });
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

console.log(`Book opening in headless Chromium (median of ${RUNS} runs)`);
// "parsed" is when the document had been read and parsed (the reader, the
// last script, runs then); "reader" is from there to is-ready, including the
// load screen's 900 ms minimum.
console.log(' pages   file MB   ready ms   parsed ms   reader ms   renderer peak MB   JS heap MB');
const ms = (v, width) => v.toFixed(0).padStart(width);
for (const r of rows) {
  console.log(`${String(r.size).padStart(6)}   ${mb(r.bytes)}   ${ms(r.ready, 8)}   ${ms(r.parsed, 9)}   ${ms(r.reader, 9)}   ` +
    `${mb(r.peak).padStart(16)}   ${mb(r.heap).padStart(10)}`);
}
const first = rows[0];
const last = rows.at(-1);
const lag = last.ready - first.ready;
console.log(`ready: ${last.size} pages ${lag.toFixed(0)} ms after ${first.size} pages ` +
  `(goal at most ${READY_GOAL_MS} ms): ${lag <= READY_GOAL_MS ? 'met' : 'MISSED'}; ` +
  `of that, reading and parsing the document ${(last.parsed - first.parsed).toFixed(0)} ms, ` +
  `the reader ${(last.reader - first.reader).toFixed(0)} ms`);
const extraPages = last.size - first.size;
const perPage = (last.peak - first.peak) / extraPages;
// Decoding every page would add a whole bitmap per page; the page sources
// themselves (held as text by the document) are the expected growth.
const sourcePerPage = (last.bytes - first.bytes) / extraPages;
console.log(`memory: ${(perPage / 1024).toFixed(0)} KB more per page; a decoded page is ` +
  `${(DECODED_PAGE_BYTES / 1024).toFixed(0)} KB, its source ${(sourcePerPage / 1024).toFixed(0)} KB: ` +
  `${perPage < DECODED_PAGE_BYTES / 2 ? 'met (pages are not all decoded)' : 'MISSED (memory grows with every decoded page)'}`);
