// What the text a book keeps from its PDFs costs its opening, and how fast
// a long contents list opens, in Chromium, Firefox ESR and WebKitGTK (the
// book checks' drivers, tests/browser/lib/engines/ and tests/gui/lib/).
//
// Open time: from navigation start to the body getting is-ready (so it
// includes the load screen's 900 ms minimum), for the same book with and
// without its text: two pages with 10,196 text runs on the second (opened
// there), and 100 pages of 50 runs each. Goal: the text costs at most 10 %
// of the open time, at any number of runs.
// Text ready: when the words of the pages on screen were all laid over
// them (the reader builds them just after the book shows).
// Contents: from a press on the contents button to the end of the first
// frame that shows the list, with 5,000 entries. Goal: under 100 ms, no
// visible pause.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { bookFolder } from '../tests/browser/lib/book-files.mjs';
import { startChromium } from '../tests/browser/lib/engines/chromium.mjs';
import { startFirefox } from '../tests/browser/lib/engines/firefox.mjs';
import { startWebKit } from '../tests/gui/lib/book-webkit.mjs';
import { jpegPage, PAGE_H, PAGE_W } from './lib/jpeg-pages.mjs';

const root = new URL('..', import.meta.url).pathname;
execFileSync(process.execPath, [join(root, 'scripts/book-texts.mjs')]);
const { buildBookDocument } = await import(pathToFileURL(join(root, 'web/book/generator.js')).href);

const ENGINES = [['Chromium', startChromium], ['Firefox ESR', startFirefox], ['WebKitGTK', startWebKit]];
const RUNS = 3;
const VIEWPORT = { width: 1280, height: 800 };
const TEXT_GOAL = 0.10;
const CONTENTS_GOAL_MS = 100;
const WORDS = ['price', 'list', 'item', 'order', '12.50', 'total', 'north', 'harbour', 'July', 'ref.'];

// `count` runs in a grid over the page, as a dense table or directory sets them.
function gridRuns(count) {
  const cols = Math.ceil(Math.sqrt(count * 0.6));
  const rows = Math.ceil(count / cols);
  return Array.from({ length: count }, (_, i) => ({
    str: WORDS[i % WORDS.length] + (i % 7), x: (i % cols) / cols, y: Math.floor(i / cols) / rows,
    w: 0.8 / cols, h: 0.7 / rows,
  }));
}

function textBook(title, runsPerPage, withText) {
  const pages = runsPerPage.map((_, i) => jpegPage(i));
  const extras = withText ? { pages: runsPerPage.map((count) => ({ text: gridRuns(count), links: [] })), contents: [] } : null;
  return buildBookDocument({ title, pages, ratio: PAGE_W / PAGE_H, extras });
}

const BOOKS = [
  { name: '2 pages, 10,196 runs on one', runs: [0, 10196], hash: '#page=1' },
  { name: '100 pages × 50 runs', runs: Array.from({ length: 100 }, () => 50), hash: '' },
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// When the book showed, and when the words of the pages on screen were
// all over them; null until both have happened.
const SHOWN = () => {
  const log = window.__book;
  if (!log.readyAt) return null;
  const block = document.getElementById('book-text');
  window.__texts = window.__texts || (block ? JSON.parse(block.textContent) : []);
  const index = window.__flip.getCurrentPageIndex();
  const shown = window.__flip.getOrientation() === 'landscape' && index > 0 ? [index, index + 1] : [index];
  const pages = document.querySelectorAll('#book .page');
  const done = shown.filter((i) => window.__texts[i]).map((i) => {
    const layer = log.layersDone.find(({ page }) => page === pages[i].querySelector('img').alt);
    return layer ? layer.at : null;
  });
  return done.includes(null) ? null : { ready: log.readyAt, text: Math.max(log.readyAt, ...done) };
};

async function whenShown(page) {
  for (let tries = 0; tries < 2400; tries++) {
    const shown = await page.evaluate(SHOWN);
    if (shown) return shown;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the book never showed its words');
}

async function openOnce(engine, url) {
  const page = await engine.open(url, { viewport: VIEWPORT });
  try {
    return await whenShown(page);
  } finally {
    await page.close();
  }
}

// A press on the contents button, to the end of the first frame that shows the list.
async function contentsOnce(engine, url) {
  const page = await engine.open(url, { viewport: VIEWPORT });
  try {
    await whenShown(page);
    return await page.evaluate(() => new Promise((resolve) => {
      const start = performance.now();
      document.getElementById('contents').click();
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
    }));
  } finally {
    await page.close();
  }
}

const folder = bookFolder();
const rows = [];
try {
  const files = BOOKS.map((book, i) => ({
    ...book,
    plain: folder.writeRaw(`plain-${i}.html`, textBook(book.name, book.runs, false)) + book.hash,
    text: folder.writeRaw(`text-${i}.html`, textBook(book.name, book.runs, true)) + book.hash,
  }));
  const contentsPages = Array.from({ length: 40 }, (_, i) => jpegPage(i));
  const entries = Array.from({ length: 5000 }, (_, i) => ({ title: `Entry ${i + 1} of the outline`, depth: i % 3, page: 1 + (i % 38) }));
  const contentsUrl = folder.writeRaw('contents.html', buildBookDocument({
    title: 'Contents', pages: contentsPages, ratio: PAGE_W / PAGE_H, extras: { pages: contentsPages.map(() => null), contents: entries },
  }));
  for (const [engineName, start] of ENGINES) {
    const engine = await start();
    try {
      for (const book of files) {
        const plain = [];
        const text = [];
        // Interleaved, so that a busy spell of the machine falls on both.
        for (let r = 0; r < RUNS; r++) {
          plain.push(await openOnce(engine, book.plain));
          text.push(await openOnce(engine, book.text));
        }
        rows.push({
          engine: engineName, book: book.name,
          plain: median(plain.map((x) => x.ready)), text: median(text.map((x) => x.ready)),
          words: median(text.map((x) => x.text)),
        });
      }
      const contents = [];
      for (let r = 0; r < RUNS; r++) contents.push(await contentsOnce(engine, contentsUrl));
      rows.push({ engine: engineName, contents: median(contents) });
    } finally {
      await engine.close();
    }
  }
} finally {
  folder.cleanup();
}

const ms = (v, width) => v.toFixed(0).padStart(width);
console.log(`Text in books: open time with and without text, and the contents list (median of ${RUNS} runs)`);
console.log(' engine        book                           without ms   with ms   cost    words shown ms');
for (const r of rows.filter((row) => row.book)) {
  const cost = (r.text - r.plain) / r.plain;
  console.log(` ${r.engine.padEnd(12)}  ${r.book.padEnd(29)}  ${ms(r.plain, 10)}   ${ms(r.text, 7)}   ${(cost * 100).toFixed(1).padStart(4)} %` +
    `  ${ms(r.words, 14)}   ${cost <= TEXT_GOAL ? 'met' : 'MISSED'} (goal at most ${TEXT_GOAL * 100} %)`);
}
for (const r of rows.filter((row) => row.contents !== undefined)) {
  console.log(` ${r.engine.padEnd(12)}  contents list of 5,000 entries opens in ${ms(r.contents, 4)} ms: ` +
    `${r.contents <= CONTENTS_GOAL_MS ? 'met' : 'MISSED'} (goal under ${CONTENTS_GOAL_MS} ms)`);
}
