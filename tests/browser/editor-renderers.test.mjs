// The PDF page renderers in Chromium, four of them on this two-core machine
// (forced with ?pdf-renderers=4): started warm before any import and kept
// across imports; pages put back in page order; Cancel ends them mid-page,
// adds nothing and has them started anew. (A page whose text cannot be
// read is a row of the shared editor checks, lib/editor-checks.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { PDFDocument, PDFName, rgb } from 'pdf-lib';
import { fileSpec, pageNames, pick, startEditorSuite, statusOf, watchBatch } from './lib/editor-page.mjs';
import { gridPictureColours, inkOfColour } from './lib/grid-pictures.mjs';
import { LETTER, makePdf } from './lib/pdf-fixtures.mjs';
import { until } from './lib/until.mjs';

const RENDERERS = 4;
let suite;

before(async () => {
  suite = await startEditorSuite();
});
after(() => suite?.close());

/**
 * In the page, before the editor loads: counts, per worker, the pages asked
 * and not yet answered, keeping the most at any time (`window.__asked`).
 */
function countAskedPages() {
  const asked = { now: [], most: [], mostTotal: 0, drawn: [] };
  window.__asked = asked;
  window.Worker = class extends window.Worker {
    constructor(...args) {
      super(...args);
      const index = asked.now.push(0) - 1;
      asked.most.push(0);
      asked.drawn.push(0);
      const pending = new Set();
      const change = (by) => {
        asked.now[index] += by;
        asked.most[index] = Math.max(asked.most[index], asked.now[index]);
        asked.mostTotal = Math.max(asked.mostTotal, asked.now.reduce((sum, n) => sum + n, 0));
      };
      this.addEventListener('message', ({ data }) => {
        if (!pending.delete(data?.id)) return;
        change(-1);
        asked.drawn[index] += 1;
      });
      const post = this.postMessage.bind(this);
      this.postMessage = (message, ...rest) => {
        if (message?.type === 'render') {
          pending.add(message.id);
          change(1);
        }
        return post(message, ...rest);
      };
    }
  };
}

/** An editor with four renderers, once they have all started. */
async function openWithRenderers() {
  const page = await suite.browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  await page.addInitScript(countAskedPages);
  await page.goto(`${suite.server.url}/index.html?pdf-renderers=${RENDERERS}`);
  await untilRenderers(page, RENDERERS);
  return page;
}

/** Waits until `count` renderers are running and every one has said it is ready. */
async function untilRenderers(page, count, since = 0) {
  await page.waitForFunction(([wanted, marks]) => performance.getEntriesByName('pdf-renderer:ready').length >= marks + wanted,
    [count, since], { timeout: 60_000 });
  // Ended workers leave Playwright's list a moment after they end.
  await until(() => page.workers().length === count, `${count} workers, not ${page.workers().length}`, { timeout: 60_000 });
}

const readyMarks = (page) => page.evaluate(() => performance.getEntriesByName('pdf-renderer:ready').length);

// Page i of a numbered PDF has one square, in cell i of a 4 × 3 grid.
const cellOf = (index) => {
  const [left, top] = [0.08 + 0.22 * (index % 4), 0.08 + 0.3 * Math.floor(index / 4)];
  return [left, top, left + 0.16, top + 0.2];
};

async function numberedPdf(count) {
  const pdf = await PDFDocument.create();
  const [width, height] = LETTER;
  for (let index = 0; index < count; index += 1) {
    const [left, top, right, bottom] = cellOf(index);
    pdf.addPage(LETTER).drawRectangle({
      x: left * width, y: (1 - bottom) * height, width: (right - left) * width, height: (bottom - top) * height, color: rgb(0, 0, 0),
    });
  }
  return Buffer.from(await pdf.save());
}

/** Eight pages, each seconds to draw: the same huge content stream on every page. */
async function slowPages() {
  const pdf = await PDFDocument.create();
  const content = pdf.context.register(pdf.context.flateStream('0.1 g 100 100 400 400 re f\n'.repeat(1_000_000)));
  for (let i = 0; i < 8; i += 1) pdf.addPage(LETTER).node.set(PDFName.of('Contents'), content);
  return Buffer.from(await pdf.save());
}

test('four renderers start before any import, share twelve pages two at a time at most, put them in page order, and stay for the next import', async () => {
  const page = await openWithRenderers();
  assert.equal(await page.evaluate(() => document.getElementById('engine-notice').hidden), true, 'nothing is missing');
  const workers = page.workers();
  const marks = await readyMarks(page);
  await pick(page, [fileSpec('Numbered.pdf', await numberedPdf(12))], '#input-pdf');
  assert.deepEqual(await pageNames(page), Array.from({ length: 12 }, (_, i) => `Numbered p${i + 1}`));
  for (let cell = 0; cell < 12; cell += 1) {
    const ink = (await page.evaluate(gridPictureColours, cellOf(cell))).map(inkOfColour);
    ink.forEach((value, index) => {
      if (index === cell) assert.ok(value > 0.8, `page ${index + 1} has its square (ink ${value.toFixed(2)})`);
      else assert.ok(value < 0.05, `page ${index + 1} has nothing in cell ${cell + 1} (ink ${value.toFixed(2)})`);
    });
  }
  assert.deepEqual(await statusOf(page), { text: '', kind: 'plain', shown: false });
  // Memory stays bounded: no renderer held more than two pages. How many
  // each drew depends on when the others had the document open.
  const asked = await page.evaluate(() => window.__asked);
  assert.equal(asked.most.length, RENDERERS);
  assert.ok(asked.most.every((most) => most <= 2) && asked.mostTotal <= 8, `pages asked at once: ${JSON.stringify(asked)}`);
  assert.equal(asked.drawn.reduce((sum, n) => sum + n, 0), 12);
  assert.ok(asked.drawn.filter((n) => n > 0).length > 1, `pages drawn by each renderer: ${asked.drawn}`);

  // The same four draw the next import; none was started anew.
  await pick(page, [fileSpec('More.pdf', await makePdf([LETTER, LETTER, LETTER]))], '#input-pdf');
  assert.equal((await pageNames(page)).length, 15);
  assert.deepEqual(page.workers(), workers);
  assert.equal(await readyMarks(page), marks);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Cancel ends four renderers in the middle of their pages, adds nothing, and four new ones are ready for the next try', async () => {
  const page = await openWithRenderers();
  const marks = await readyMarks(page);
  await watchBatch(page);
  await page.setInputFiles('#input-pdf', fileSpec('Slow.pdf', await slowPages()));
  // Every renderer holds pages when the first has not yet finished one.
  await page.waitForFunction(() => document.getElementById('busy-detail').textContent === 'Slow.pdf · page 1 of 8', null, { timeout: 60_000 });
  await page.click('#busy-cancel');
  await page.waitForFunction(() => window.__batchEnded, null, { timeout: 60_000 });
  assert.deepEqual(await statusOf(page), { text: 'Import cancelled.', kind: 'plain', shown: true });
  assert.equal(await page.evaluate(() => document.getElementById('welcome').hidden), false);

  await untilRenderers(page, RENDERERS, marks);
  await pick(page, [fileSpec('Quick.pdf', await makePdf([LETTER, LETTER]))], '#input-pdf');
  assert.deepEqual(await pageNames(page), ['Quick p1', 'Quick p2']);
  assert.deepEqual(page.errors, []);
  await page.close();
});
