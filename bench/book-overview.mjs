// How fast the page overview opens on a 500-page book, in the three engines
// a book is read in (Chromium, Firefox ESR and WebKitGTK, through the book
// checks' drivers). Each page carries a distinct 240 px JPEG thumbnail, as
// the editor makes them.
//
// Opening time: from the click on the overview button (a real click) to the
// frame that draws the overview, and to the frame after the pictures in
// view have decoded. The first opening, at once
// when the book has opened, starts the pictures following the view; a
// second opening finds the pictures it showed loaded.
// Goal: every opening within 300 ms.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { bookFolder } from '../tests/browser/lib/book-files.mjs';
import { startChromium } from '../tests/browser/lib/engines/chromium.mjs';
import { startFirefox } from '../tests/browser/lib/engines/firefox.mjs';
import { startWebKit } from '../tests/gui/lib/book-webkit.mjs';
import { distinctJpegs } from './lib/jpegs.mjs';

const PAGES = 500;
const RUNS = 3;
const OPEN_GOAL_MS = 300;
const VIEWPORT = { width: 1280, height: 800 };
const ENGINES = [['Chromium', startChromium], ['Firefox', startFirefox], ['WebKitGTK', startWebKit]];

// In the book: times the next opening, from the click to the frame after
// the pictures in view have been given their address and decoded.
function timeNextOpening() {
  window.__opened = null;
  const inView = () => {
    const grid = document.getElementById('overview-grid');
    const bottom = grid.getBoundingClientRect().bottom;
    const found = [];
    for (const img of grid.getElementsByTagName('img')) {
      const box = img.getBoundingClientRect();
      if (box.top >= bottom) break;
      if (box.bottom > 0) found.push(img);
    }
    return found;
  };
  document.addEventListener('click', function onClick(event) {
    if (!event.target.closest('#overview')) return;
    document.removeEventListener('click', onClick, true);
    const start = performance.now();
    let shown = 0;
    requestAnimationFrame(() => setTimeout(() => { shown = performance.now() - start; }, 0));
    const check = async () => {
      const pictures = inView();
      if (!pictures.length || pictures.some((img) => !img.getAttribute('src'))) {
        requestAnimationFrame(check);
        return;
      }
      await Promise.all(pictures.map((img) => img.decode().catch(() => {})));
      requestAnimationFrame(() => setTimeout(() => {
        window.__opened = { ms: performance.now() - start, shown, pictures: pictures.length };
      }, 0));
    };
    requestAnimationFrame(check);
  }, true);
  return true;
}

async function until(page, fn, what) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(fn);
    if (value) return value;
    if (Date.now() - start > 120000) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function openOverview(page) {
  await page.evaluate(timeNextOpening);
  const { x, y } = await page.evaluate(() => {
    const r = document.getElementById('overview').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.pointer('mouse', [{ type: 'down', x, y }, { type: 'up', x, y }]);
  return until(page, () => window.__opened, 'the overview to open');
}

async function measure(engine, url) {
  const page = await engine.open(url, { viewport: VIEWPORT });
  try {
    await until(page, () => document.body.classList.contains('is-ready'), 'the book to open');
    const first = await openOverview(page);
    await page.press('Escape');
    await until(page, () => document.getElementById('overview-panel').hidden, 'the overview to close');
    const again = await openOverview(page);
    return { first, again };
  } finally {
    await page.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const page = distinctJpegs(400, 500);
const thumb = distinctJpegs(240, 300, 80);
const folder = bookFolder();
const rows = [];
try {
  const url = folder.write('overview.html', {
    pages: Array.from({ length: PAGES }, (_, i) => page(i)),
    overview: Array.from({ length: PAGES }, (_, i) => thumb(i)),
  });
  for (const [name, start] of ENGINES) {
    const engine = await start();
    try {
      const runs = [];
      for (let r = 0; r < RUNS; r++) runs.push(await measure(engine, url));
      rows.push({ name, runs, pictures: runs[0].first.pictures });
    } finally {
      await engine.close();
    }
  }
} finally {
  folder.cleanup();
}

console.log(`Page overview of a ${PAGES}-page book, ms from the click (median and max of ${RUNS} runs)`);
console.log('"shown": the overview drawn; "pictures": the pictures in view decoded and drawn too.');
console.log(' engine        first: shown     pictures    again: shown     pictures   pictures in view');
let met = true;
const figures = (values) => `${median(values).toFixed(0).padStart(5)},${Math.max(...values).toFixed(0).padStart(5)}`;
for (const { name, runs, pictures } of rows) {
  const columns = ['first', 'again'].flatMap((when) => ['shown', 'ms'].map((what) => runs.map((run) => run[when][what])));
  met &&= Math.max(...columns[1], ...columns[3]) <= OPEN_GOAL_MS;
  console.log(` ${name.padEnd(12)}  ${columns.map(figures).join('  ')}   ${String(pictures).padStart(16)}`);
}
console.log(`goal: every opening within ${OPEN_GOAL_MS} ms, pictures in view drawn: ${met ? 'met' : 'MISSED'}`);
