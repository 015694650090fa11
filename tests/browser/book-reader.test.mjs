// The reader inside generated books: layout and mode, the indicator and the
// buttons, arrow keys, refitting on resize and the escape message of a
// framed book. Books open from file:// as a saved book would.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './lib/chromium.mjs';
import { bookFolder, CAPTURE_ENGINE, controls, PHONE, waitIdle, waitReady, WIDE } from './lib/book-files.mjs';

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

async function openBook(url, viewport, errors = []) {
  const page = await browser.newPage({ viewport });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.addInitScript(CAPTURE_ENGINE);
  await page.goto(url);
  await waitReady(page);
  return page;
}

// Runs `turn` until the next button is disabled, collecting what the
// controls show on each page.
async function walkForward(page, turn) {
  const seen = [await controls(page)];
  for (let guard = 0; guard < 12 && !seen.at(-1).next; guard++) {
    const before = seen.at(-1).label;
    await turn();
    await page.waitForFunction((text) => document.getElementById('indicator').textContent !== text, before);
    await waitIdle(page);
    seen.push(await controls(page));
  }
  return seen;
}

describe('indicator and buttons', () => {
  const cases = [
    { pages: 1, mode: 'spreads', viewport: WIDE, labels: ['Cover'] },
    { pages: 1, mode: 'single', viewport: PHONE, labels: ['Cover'] },
    { pages: 2, mode: 'spreads', viewport: WIDE, labels: ['Cover', '1/1'] },
    { pages: 2, mode: 'single', viewport: PHONE, labels: ['Cover', '1/1'] },
    { pages: 5, mode: 'spreads', viewport: WIDE, labels: ['Cover', '1-2/4', '3-4/4'] },
    { pages: 5, mode: 'single', viewport: PHONE, labels: ['Cover', '1/4', '2/4', '3/4', '4/4'] },
    { pages: 6, mode: 'spreads', viewport: WIDE, labels: ['Cover', '1-2/4', '3-4/4', 'Back cover'] },
    { pages: 6, mode: 'single', viewport: PHONE, labels: ['Cover', '1/4', '2/4', '3/4', '4/4', 'Back cover'] },
  ];
  for (const { pages, mode, viewport, labels } of cases) {
    test(`${pages} page(s) in ${mode}: ${labels.join(', ')}`, async () => {
      const errors = [];
      const page = await openBook(books.write(`nav-${pages}.html`, { pageCount: pages }), viewport, errors);
      const orientation = await page.evaluate(() => window.__flip.getOrientation());
      // A one-page book is always single pages, even where spreads would fit.
      assert.equal(orientation, mode === 'spreads' && pages > 1 ? 'landscape' : 'portrait');

      const forward = await walkForward(page, () => page.click('#next'));
      assert.deepEqual(forward.map((c) => c.label), labels);
      assert.deepEqual(forward.map((c) => c.prev), labels.map((_, i) => i === 0));
      assert.deepEqual(forward.map((c) => c.next), labels.map((_, i) => i === labels.length - 1));

      // ArrowRight at the end changes nothing; ArrowLeft walks back to the cover.
      await page.keyboard.press('ArrowRight');
      await page.waitForTimeout(300);
      assert.equal((await controls(page)).label, labels.at(-1));
      const back = [];
      for (let i = labels.length - 2; i >= 0; i--) {
        await page.keyboard.press('ArrowLeft');
        await page.waitForFunction((text) => document.getElementById('indicator').textContent === text, labels[i]);
        await waitIdle(page);
        back.push((await controls(page)).label);
      }
      assert.deepEqual(back, labels.slice(0, -1).reverse());
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('layout', () => {
  // The stage is the viewport less the 64 px controls bar, with 12 px padding,
  // so each viewport gives the available area named in the case.
  const cases = [
    { area: '1200x800', viewport: { width: 1224, height: 888 }, book: [1200, 800], orientation: 'landscape', minWidth: 599, maxWidth: 1000, maxHeight: 1333 },
    { area: '360x640', viewport: { width: 384, height: 728 }, book: [360, 480], orientation: 'portrait', minWidth: 360, maxWidth: 1000, maxHeight: 1333 },
    { area: '800x400 (short screen)', viewport: { width: 824, height: 488 }, book: [300, 400], orientation: 'portrait', minWidth: 300, maxWidth: 1000, maxHeight: 1333 },
    // Smaller than 240 by 240 counts as 240 by 240.
    { area: 'under 240x240', viewport: { width: 220, height: 200 }, book: [180, 240], orientation: 'portrait', minWidth: 180, maxWidth: 1000, maxHeight: 1333 },
  ];
  for (const c of cases) {
    test(`available ${c.area} at ratio 0.75`, async () => {
      const page = await openBook(books.write('layout.html', { pageCount: 6 }), c.viewport);
      const got = await page.evaluate(() => {
        const book = document.getElementById('book');
        const s = window.__flip.getSettings();
        return {
          book: [book.offsetWidth, book.offsetHeight],
          orientation: window.__flip.getOrientation(),
          minWidth: s.minWidth, maxWidth: s.maxWidth, maxHeight: s.maxHeight, width: s.width, height: s.height,
        };
      });
      assert.deepEqual(got, {
        book: c.book, orientation: c.orientation,
        minWidth: c.minWidth, maxWidth: c.maxWidth, maxHeight: c.maxHeight, width: 1000, height: 1333,
      });
      await page.close();
    });
  }

  test('the engine gets the reader settings over its defaults', async () => {
    const page = await openBook(books.write('settings.html', { pageCount: 3 }), WIDE);
    const s = await page.evaluate(() => window.__flip.getSettings());
    assert.deepEqual(
      [s.size, s.autoSize, s.showCover, s.usePortrait, s.maxShadowOpacity, s.flippingTime, s.useMouseEvents, s.showPageCorners, s.minHeight],
      ['stretch', false, true, true, 0.5, 700, false, true, 1],
    );
    await page.close();
  });

  for (const ratio of [0, Number.NaN]) {
    test(`a data-ratio of ${ratio} falls back to 1/1.414`, async () => {
      const page = await openBook(books.write('ratio.html', { pageCount: 3, ratio }), WIDE);
      const got = await page.evaluate(() => {
        const book = document.getElementById('book');
        return { height: window.__flip.getSettings().height, shape: book.offsetWidth / book.offsetHeight };
      });
      assert.equal(got.height, 1414);
      // A spread of two 1:1.414 pages.
      assert.ok(Math.abs(got.shape - 2 / 1.414) < 0.01, `book shape ${got.shape}`);
      await page.close();
    });
  }

  test('widening the window on page 2 switches to the spread of pages 1 and 2', async () => {
    const page = await openBook(books.write('resize.html', { pageCount: 8 }), PHONE);
    for (const label of ['1/6', '2/6']) {
      await page.keyboard.press('ArrowRight');
      await page.waitForFunction((text) => document.getElementById('indicator').textContent === text, label);
      await waitIdle(page);
    }
    await page.setViewportSize(WIDE);
    await page.waitForFunction(() => document.getElementById('indicator').textContent === '1-2/6');
    assert.equal(await page.evaluate(() => window.__flip.getOrientation()), 'landscape');
    // The book is refitted to the new stage: a spread of 3:4 pages 712 px tall.
    assert.deepEqual(
      await page.evaluate(() => [document.getElementById('book').offsetWidth, document.getElementById('book').offsetHeight]),
      [1068, 712],
    );
    // And back: narrowing shrinks it again, to single pages.
    await page.setViewportSize(PHONE);
    await page.waitForFunction(() => window.__flip.getOrientation() === 'portrait');
    assert.deepEqual(
      await page.evaluate(() => [document.getElementById('book').offsetWidth, document.getElementById('book').offsetHeight]),
      [366, 488],
    );
    await page.close();
  });
});

describe('escape message', () => {
  test('a framed book posts one message per Escape, and none while zoomed', async () => {
    const bookUrl = books.write('framed.html', { pageCount: 4 });
    const parentUrl = books.writeRaw('parent.html', `<!DOCTYPE html>
<body style="margin:0"><iframe src="${bookUrl}" style="border:0;width:1000px;height:700px"></iframe>
<script>window.messages = []; window.addEventListener('message', (e) => window.messages.push(e.data));</script>`);
    const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    await page.goto(parentUrl);
    const frame = page.frames().find((f) => f.url() === bookUrl);
    await frame.waitForFunction(() => document.body.classList.contains('is-ready'));
    await frame.focus('#next');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.messages.length >= 2);
    await page.waitForTimeout(100);
    assert.deepEqual(await page.evaluate(() => window.messages), [{ vellumo: 'escape' }, { vellumo: 'escape' }]);

    // Zoomed, Escape only resets the zoom.
    await frame.evaluate(() => {
      const stage = document.querySelector('.stage');
      const r = document.getElementById('book').getBoundingClientRect();
      stage.dispatchEvent(new WheelEvent('wheel', { ctrlKey: true, deltaY: -300, clientX: r.left + 50, clientY: r.top + 50, bubbles: true, cancelable: true }));
    });
    assert.ok(await frame.evaluate(() => document.body.classList.contains('is-zoomed')));
    await page.keyboard.press('Escape');
    await frame.waitForFunction(() => !document.body.classList.contains('is-zoomed'));
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => window.messages.length), 2);
    await page.close();
  });

  test('Escape in a book opened at top level posts nothing', async () => {
    const page = await openBook(books.write('top.html', { pageCount: 4 }), WIDE);
    await page.evaluate(() => { window.messages = []; window.addEventListener('message', (e) => window.messages.push(e.data)); });
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(() => window.messages), []);
    assert.equal((await controls(page)).label, 'Cover');
    await page.close();
  });
});
