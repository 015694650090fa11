// Gestures that turn pages in generated books, driven by synthetic pointer
// events dispatched in the page: taps, double taps, swipes and cancels.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './lib/chromium.mjs';
import { bookFolder, PHONE, waitIdle, WIDE } from './lib/book-files.mjs';
import { openAtSpread, settle, zoomOf } from './lib/book-kit.mjs';

let browser;
let books;
let bookUrl;

before(async () => {
  browser = await launchChromium();
  books = bookFolder();
  bookUrl = books.write('gestures.html', { pageCount: 8 });
});

after(async () => {
  await browser?.close();
  books?.cleanup();
});

describe('taps', () => {
  const cases = [
    { name: 'right half turns forward', at: (b) => [b.left + b.width * 0.75, b.cy], label: '3-4/6' },
    { name: 'left half turns back', at: (b) => [b.left + b.width * 0.25, b.cy], label: 'Cover' },
    { name: 'the middle line turns back', at: (b) => [b.left + b.width / 2, b.cy], label: 'Cover' },
    { name: 'outside the book does nothing', at: (b) => [b.left - 40, b.cy], label: '1-2/6' },
  ];
  for (const c of cases) {
    test(`a tap on the ${c.name}`, async () => {
      const page = await openAtSpread(browser, bookUrl);
      const box = await page.evaluate(() => window.kit.box());
      const [x, y] = c.at(box);
      // The turn waits for a possible second tap; nothing moves at once, nor
      // 100 ms later (a page timer, so it runs before the tap's own at 300 ms
      // however slow the machine).
      const early = await page.evaluate(([x, y]) => new Promise((resolve) => {
        window.kit.tap(x, y);
        const state = window.__flip.getState();
        setTimeout(() => resolve({ state, label: window.kit.label() }), 100);
      }), [x, y]);
      assert.deepEqual(early, { state: 'read', label: '1-2/6' });
      await settle(page);
      assert.equal(await page.evaluate(() => window.kit.label()), c.label);
      await page.close();
    });
  }

  // Not a tap: the engine settles the touch, and a fold it started returns.
  const notTaps = [
    { name: 'moves 10 px', hold: 0, dx: -10 },
    { name: 'lasts 400 ms', hold: 420, dx: -6 },
  ];
  for (const { name, hold, dx } of notTaps) {
    test(`a press that ${name} is no tap and turns nothing`, async () => {
      const page = await openAtSpread(browser, bookUrl);
      await page.evaluate(async ({ hold, dx }) => {
        const b = window.kit.box();
        const x = b.left + b.width * 0.75;
        window.kit.down(1, x, b.cy);
        await window.kit.sleep(hold);
        window.kit.move(1, x + dx, b.cy);
        window.kit.up(1, x + dx, b.cy);
      }, { hold, dx });
      await settle(page);
      assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');
      await page.close();
    });
  }

  test('two quick taps far apart turn once', async () => {
    const page = await openAtSpread(browser, bookUrl);
    await page.evaluate(async () => {
      const b = window.kit.box();
      window.kit.tap(b.left + b.width * 0.7, b.cy);
      await window.kit.sleep(50);
      window.kit.tap(b.left + b.width * 0.7 + 60, b.cy);
    });
    await settle(page);
    await page.waitForTimeout(700);
    assert.equal(await page.evaluate(() => window.kit.label()), '3-4/6');
    await page.close();
  });

  test('a double tap zooms to 2.5 about the tap without turning, and back to 1', async () => {
    const page = await openAtSpread(browser, bookUrl);
    const result = await page.evaluate(async () => {
      const b = window.kit.box();
      const x = b.left + b.width * 0.6;
      const y = b.top + b.height * 0.4;
      const frame = document.getElementById('zoom').getBoundingClientRect();
      window.kit.tap(x, y);
      await window.kit.sleep(60);
      window.kit.tap(x + 20, y + 20);
      const z = window.kit.zoom();
      // The point of the page under the second tap stays where it was.
      const before = [x + 20 - frame.left, y + 20 - frame.top];
      const after = [(x + 20 - frame.left - z.x) / z.s, (y + 20 - frame.top - z.y) / z.s];
      return { z, before, after };
    });
    assert.equal(result.z.s, 2.5);
    assert.ok(result.z.zoomed && result.z.animated);
    assert.ok(Math.abs(result.before[0] - result.after[0]) < 0.01 && Math.abs(result.before[1] - result.after[1]) < 0.01,
      `${result.before} vs ${result.after}`);
    await settle(page);
    assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');

    // A single tap on the zoomed book does nothing.
    await page.evaluate(() => { const b = window.kit.box(); window.kit.tap(b.cx + 100, b.cy); });
    await settle(page);
    assert.equal((await zoomOf(page)).s, 2.5);
    assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');

    await page.evaluate(async () => {
      const b = window.kit.box();
      window.kit.tap(b.cx, b.cy);
      await window.kit.sleep(60);
      window.kit.tap(b.cx, b.cy);
    });
    const z = await zoomOf(page);
    assert.deepEqual([z.s, z.zoomed, z.animated], [1, false, true]);
    assert.equal(await page.evaluate(() => document.getElementById('zoom').style.transform), '');
    await settle(page);
    assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');
    await page.close();
  });
});

describe('swipes', () => {
  // Viewports chosen for book widths of 1068 px (commit beyond 192.24 px) and
  // 300 px (beyond 54 px); the 30 px floor shows on a 100 px wide book, made
  // of narrow pages on the smallest stage.
  const wide = WIDE;
  const small = { width: 824, height: 488 };
  const tiny = { width: 124, height: 240 };
  let narrowUrl;
  before(() => { narrowUrl = books.write('narrow.html', { pageCount: 8, ratio: 100 / 240 }); });
  const cases = [
    { viewport: wide, dx: -200, label: '3-4/6' },
    { viewport: wide, dx: 200, label: 'Cover' },
    { viewport: wide, dx: -180, label: '1-2/6' },
    { viewport: wide, dx: -200, label: '3-4/6', slow: true },
    { viewport: wide, dx: -200, label: '3-4/6', pointerType: 'mouse' },
    { viewport: small, dx: -56, label: '2/6' },
    { viewport: small, dx: 56, label: 'Cover' },
    { viewport: small, dx: -50, label: '1/6' },
    { viewport: tiny, dx: -32, label: '2/6', bookWidth: 100 },
    { viewport: tiny, dx: -28, label: '1/6', bookWidth: 100 },
  ];
  for (const c of cases) {
    const how = `${c.slow ? 'slow ' : ''}${c.pointerType ?? 'touch'}`;
    test(`a ${how} drag of ${c.dx} px on a ${c.viewport.width}x${c.viewport.height} window ends on ${c.label}`, async () => {
      const page = await openAtSpread(browser, c.bookWidth ? narrowUrl : bookUrl, c.viewport);
      const box = await page.evaluate(() => window.kit.box());
      if (c.bookWidth) assert.equal(box.width, c.bookWidth);
      await page.evaluate(async ({ dx, slow, pointerType }) => {
        const b = window.kit.box();
        const extra = pointerType ? { pointerType } : undefined;
        // Start inside the book, away from the side the drag heads for.
        const x0 = dx < 0 ? b.left + b.width * 0.85 : b.left + b.width * 0.15;
        window.kit.down(1, x0, b.cy, extra);
        const steps = 6;
        for (let i = 1; i <= steps; i++) {
          window.kit.move(1, x0 + (dx * i) / steps, b.cy, extra);
          await window.kit.sleep(slow ? 120 : 8);
        }
        window.kit.up(1, x0 + dx, b.cy, extra);
      }, c);
      await settle(page);
      await page.waitForTimeout(300);
      await waitIdle(page);
      assert.equal(await page.evaluate(() => window.kit.label()), c.label);
      await page.close();
    });
  }

  // A cancel lets any fold fall back: it never turns, and never counts as a tap.
  const cancels = [
    { viewport: wide, from: 0.85, dx: -300 },
    { viewport: wide, from: 0.15, dx: 300 },
    { viewport: wide, from: 0.85, dx: -700 },
    { viewport: PHONE, from: 0.85, dx: -250 },
    { viewport: PHONE, from: 0.15, dx: 200 },
    { viewport: PHONE, from: 0.5, dx: 0 },
  ];
  for (const { viewport, from, dx } of cancels) {
    test(`a drag of ${dx} px from ${from * 100}% across a ${viewport.width} px window, cancelled, turns nothing`, async () => {
      const page = await openAtSpread(browser, bookUrl, viewport);
      const before = await page.evaluate(() => window.kit.label());
      await page.evaluate(async ({ from, dx }) => {
        const b = window.kit.box();
        const x0 = b.left + b.width * from;
        window.kit.down(1, x0, b.cy);
        for (let i = 1; i <= 5; i++) { window.kit.move(1, x0 + (dx * i) / 5, b.cy + i); await window.kit.sleep(16); }
        window.kit.cancel(1, x0 + dx, b.cy + 5);
      }, { from, dx });
      await settle(page);
      await page.waitForTimeout(400);
      assert.equal(await page.evaluate(() => window.kit.label()), before);
      await page.close();
    });
  }

  test('a right-button drag is ignored', async () => {
    const page = await openAtSpread(browser, bookUrl);
    await page.evaluate(() => {
      const b = window.kit.box();
      const x0 = b.left + b.width * 0.85;
      const right = { pointerType: 'mouse', button: 2, buttons: 2 };
      window.kit.down(1, x0, b.cy, right);
      window.kit.move(1, x0 - 300, b.cy, right);
      window.kit.up(1, x0 - 300, b.cy, right);
    });
    await settle(page);
    assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');
    await page.close();
  });

  // Seen in WebKitGTK under load: the release never reaches the page, and the
  // next thing it hears of the mouse is a move with no button held.
  test('a mouse whose release was lost ends its gesture at the next move, and folds nothing', async () => {
    const page = await openAtSpread(browser, bookUrl);
    await page.evaluate(() => window.__flip.turnToPage(0));
    const state = await page.evaluate(async () => {
      const b = window.kit.box();
      const mouse = { pointerType: 'mouse' };
      const x0 = b.left + b.width * 0.65;
      window.kit.down(1, x0, b.cy, mouse);
      window.kit.move(1, x0 + 260, b.cy, { ...mouse, buttons: 0 });
      window.kit.move(1, x0 + 270, b.cy, { ...mouse, buttons: 0 });
      await window.kit.sleep(50);
      return { state: window.__flip.getState(), fold: window.__flip.getFlipController().getCalculation() !== null };
    });
    assert.deepEqual(state, { state: 'read', fold: false });
    await settle(page);
    assert.equal(await page.evaluate(() => window.kit.label()), 'Cover');
    await page.close();
  });
});
