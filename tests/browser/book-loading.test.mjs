// The book's load screen: the progress bar while the opening pages decode,
// the 900 ms minimum, and the safety reveal when the engine never starts.
// The page clock is paused so that timings are exact and never wall-clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './lib/chromium.mjs';
import { bookFolder, CAPTURE_ENGINE, makePages, WIDE } from './lib/book-files.mjs';

let browser;
let books;

before(async () => {
  browser = await launchChromium();
  books = bookFolder();
});

after(async () => {
  await browser?.close();
  books?.cleanup();
});

// Records the progress bar after each opening image is done. (Mutation
// records are no use here: changes made in one task can reach an observer
// merged.)
const RECORD_PROGRESS = () => {
  window.progress = [];
  const record = () => {
    const m = /scaleX\(([\d.]+)\)/.exec(document.getElementById('loader-fill').style.transform);
    window.progress.push(m ? Number(m[1]) : null);
  };
  const decode = HTMLImageElement.prototype.decode;
  HTMLImageElement.prototype.decode = function () {
    const pending = decode.call(this);
    const after = (callback) => (value) => { const result = callback(value); record(); return result; };
    return { then: (ok, fail) => pending.then(after(ok), after(fail)) };
  };
};

// The engine script sets St; swallowing it makes the engine fail to start.
const BREAK_ENGINE = () => {
  Object.defineProperty(window, 'St', { configurable: true, get() { return undefined; }, set() {} });
};

// Opens `url` with the clock paused; returns the page and the page time at
// which the reader script ran (the clock does not move until told to).
async function openPaused(url, initScripts = []) {
  const page = await browser.newPage({ viewport: WIDE });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  for (const script of initScripts) await page.addInitScript(script);
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(url);
  const t0 = await page.evaluate(() => performance.now());
  return { page, t0, errors };
}

// The paused clock also stops animation frames, so waits poll on a timer.
const POLL = { polling: 50 };
const waitFill = (page, text) =>
  page.waitForFunction((t) => document.getElementById('loader-fill').style.transform === t, text, POLL);

const isReady = (page) => page.evaluate(() => document.body.classList.contains('is-ready'));
const fillScale = (page) => page.evaluate(() => document.getElementById('loader-fill').style.transform);

// Advances the paused clock to `ms` after the reader started.
async function runTo(page, t0, ms) {
  const now = await page.evaluate(() => performance.now());
  await page.clock.runFor(Math.max(0, Math.round(t0 + ms - now)));
}

describe('progress bar', () => {
  const cases = [
    { pages: 1, steps: [0.85, 1] },
    { pages: 2, steps: [0.425, 0.85, 1] },
    // Only the first four images count, however long the book.
    { pages: 9, steps: [0.2125, 0.425, 0.6375, 0.85, 1] },
  ];
  for (const { pages, steps } of cases) {
    test(`${pages} page(s): ${steps.join(', ')}`, async () => {
      const { page, t0, errors } = await openPaused(books.write(`progress-${pages}.html`, { pageCount: pages }), [RECORD_PROGRESS]);
      await waitFill(page, 'scaleX(0.85)');
      await runTo(page, t0, 1000);
      assert.equal(await isReady(page), true);
      // The last step is the reveal's.
      const seen = [...await page.evaluate(() => window.progress), Number(/[\d.]+/.exec(await fillScale(page))[0])];
      assert.equal(seen.length, steps.length, `progress steps ${seen}`);
      seen.forEach((value, i) => assert.ok(Math.abs(value - steps[i]) < 1e-9, `step ${i}: ${value}`));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('reveal', () => {
  test('a fast load keeps the load screen up until 900 ms after the start', async () => {
    const { page, t0 } = await openPaused(books.write('fast.html', { pageCount: 4 }));
    // The opening images decode at once; the engine's init comes on its timer.
    await waitFill(page, 'scaleX(0.85)');
    await page.clock.runFor(20);
    assert.equal(await fillScale(page), 'scaleX(1)');
    await runTo(page, t0, 880);
    assert.equal(await isReady(page), false);
    await runTo(page, t0, 920);
    assert.equal(await isReady(page), true);
    await page.close();
  });

  test('an engine that fails to start is revealed by the safety timer at 8 s', async () => {
    const { page, t0, errors } = await openPaused(books.write('broken.html', { pageCount: 4 }), [BREAK_ENGINE]);
    await waitFill(page, 'scaleX(0.85)');
    await runTo(page, t0, 7980);
    assert.equal(await isReady(page), false);
    assert.equal(await fillScale(page), 'scaleX(0.85)');
    await runTo(page, t0, 8020);
    assert.equal(await isReady(page), true);
    assert.equal(await fillScale(page), 'scaleX(1)');
    // The pages stay in the book element, shown without the engine.
    assert.equal(await page.evaluate(() => document.querySelectorAll('#book > .page').length), 4);
    assert.equal(errors.length, 1, `one console report, got ${errors}`);
    await page.close();
  });

  test('a page that fails to decode does not hold up the opening', async () => {
    const pages = makePages(5);
    pages[1] = 'data:image/png;base64,iVBORw0KGgo=';
    const { page, t0, errors } = await openPaused(books.write('bad-page.html', { pages }), [CAPTURE_ENGINE]);
    await waitFill(page, 'scaleX(0.85)');
    await runTo(page, t0, 1000);
    assert.equal(await isReady(page), true);
    assert.equal(await page.evaluate(() => document.getElementById('indicator').textContent), 'Cover');
    assert.ok(await page.evaluate(() => Boolean(window.__flip)));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
