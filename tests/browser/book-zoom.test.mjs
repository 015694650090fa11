// Zoom in generated books: pinch, Ctrl with the wheel, panning and its
// clamping, and the zoom reset on every page turn.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './lib/chromium.mjs';
import { bookFolder, waitIdle } from './lib/book-files.mjs';
import { openAtSpread, settle, zoomOf } from './lib/book-kit.mjs';

let browser;
let books;
let bookUrl;

before(async () => {
  browser = await launchChromium();
  books = bookFolder();
  bookUrl = books.write('zoom.html', { pageCount: 8 });
});

after(async () => {
  await browser?.close();
  books?.cleanup();
});

describe('pinch', () => {
  const cases = [
    { from: 100, to: 250, scale: 2.5 },
    { from: 100, to: 600, scale: 4 },
    { from: 100, to: 104, scale: 1 },
  ];
  for (const { from, to, scale } of cases) {
    test(`pinching from ${from} to ${to} px ends at scale ${scale}`, async () => {
      const page = await openAtSpread(browser, bookUrl);
      const during = await page.evaluate(({ from, to }) => {
        const b = window.kit.box();
        window.kit.down(1, b.cx - from / 2, b.cy);
        window.kit.down(2, b.cx + from / 2, b.cy);
        window.kit.move(1, b.cx - to / 2, b.cy);
        window.kit.move(2, b.cx + to / 2, b.cy);
        return window.kit.zoom();
      }, { from, to });
      assert.ok(Math.abs(during.s - Math.min(4, to / from)) < 1e-5, `scale while pinching ${during.s}`);
      assert.equal(during.animated, false);
      await page.evaluate(({ to }) => {
        const b = window.kit.box();
        window.kit.up(1, b.cx - to / 2, b.cy);
        window.kit.up(2, b.cx + to / 2, b.cy);
      }, { to });
      assert.equal((await zoomOf(page)).s, scale);
      await settle(page);
      assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');
      await page.close();
    });
  }

  test('a second finger during a drag abandons the fold and pinches; the last finger pans', async () => {
    const page = await openAtSpread(browser, bookUrl);
    const result = await page.evaluate(async () => {
      const b = window.kit.box();
      const x0 = b.left + b.width * 0.85;
      window.kit.down(1, x0, b.cy);
      for (let i = 1; i <= 4; i++) { window.kit.move(1, x0 - 50 * i, b.cy); await window.kit.sleep(10); }
      const folding = window.__flip.getState();
      window.kit.down(2, x0 - 300, b.cy + 100);
      window.kit.move(2, x0 - 400, b.cy + 300);
      const pinched = window.kit.zoom();
      window.kit.up(2, x0 - 400, b.cy + 300);
      // Finger 1 carries on as a pan, never as a page turn or a tap.
      const beforePan = window.kit.zoom();
      window.kit.move(1, x0 - 150, b.cy + 10);
      const afterPan = window.kit.zoom();
      window.kit.up(1, x0 - 150, b.cy + 10);
      return { folding, pinched, beforePan, afterPan };
    });
    assert.equal(result.folding, 'user_fold');
    assert.ok(result.pinched.s > 1.05, `pinched to ${result.pinched.s}`);
    assert.ok(Math.abs(result.afterPan.x - result.beforePan.x - 50) < 0.01);
    assert.ok(Math.abs(result.afterPan.y - result.beforePan.y - 10) < 0.01);
    await settle(page);
    await page.waitForTimeout(400);
    assert.equal(await page.evaluate(() => window.kit.label()), '1-2/6');
    assert.ok((await zoomOf(page)).zoomed);
    await page.close();
  });
});

describe('wheel', () => {
  const cases = [
    { deltas: [-100], scale: Math.exp(0.2) },
    { deltas: [100], scale: 1 },
    { deltas: [-100, 100], scale: 1 },
    { deltas: [-9], scale: 1 },
    { deltas: [-10], scale: Math.exp(0.02) },
    { deltas: [-1000], scale: 4 },
  ];
  for (const { deltas, scale } of cases) {
    test(`Ctrl with wheel deltas ${deltas.join(', ')} gives scale ${scale.toFixed(4)}`, async () => {
      const page = await openAtSpread(browser, bookUrl);
      const got = await page.evaluate((deltas) => {
        const b = window.kit.box();
        const kept = deltas.map((d) => window.kit.wheel(b.cx, b.cy, 0, d, true));
        return { kept, zoom: window.kit.zoom() };
      }, deltas);
      assert.deepEqual(got.kept, deltas.map(() => false));
      assert.ok(Math.abs(got.zoom.s - scale) < 1e-5, `scale ${got.zoom.s}`);
      assert.equal(got.zoom.zoomed, scale > 1);
      assert.equal(got.zoom.animated, false);
      await page.close();
    });
  }

  test('the plain wheel is left alone unzoomed and pans when zoomed, never past an edge', async () => {
    const page = await openAtSpread(browser, bookUrl);
    const got = await page.evaluate(() => {
      const b = window.kit.box();
      const untouched = window.kit.wheel(b.cx, b.cy, 40, 40, false);
      const unzoomed = window.kit.zoom();
      window.kit.wheel(b.cx, b.cy, 0, -400, true);
      const zoomed = window.kit.zoom();
      const kept = window.kit.wheel(b.cx, b.cy, 30, 20, false);
      const panned = window.kit.zoom();
      window.kit.wheel(b.cx, b.cy, 1e5, 1e5, false);
      const farEnd = window.kit.zoom();
      window.kit.wheel(b.cx, b.cy, -1e5, -1e5, false);
      const nearEnd = window.kit.zoom();
      return { untouched, unzoomed, zoomed, kept, panned, farEnd, nearEnd };
    });
    assert.equal(got.untouched, true);
    assert.deepEqual([got.unzoomed.s, got.unzoomed.x, got.unzoomed.y], [1, 0, 0]);
    assert.equal(got.kept, false);
    assert.ok(Math.abs(got.panned.x - (got.zoomed.x - 30)) < 0.01 && Math.abs(got.panned.y - (got.zoomed.y - 20)) < 0.01);
    const { s, w, h } = got.farEnd;
    assert.ok(Math.abs(got.farEnd.x - w * (1 - s)) < 0.01 && Math.abs(got.farEnd.y - h * (1 - s)) < 0.01);
    assert.deepEqual([got.nearEnd.x, got.nearEnd.y], [0, 0]);
    await page.close();
  });

  test('panning by drag stays clamped: the scaled book always covers its frame', async () => {
    const page = await openAtSpread(browser, bookUrl);
    const got = await page.evaluate(() => {
      const b = window.kit.box();
      window.kit.wheel(b.cx, b.cy, 0, -300, true);
      const samples = [];
      for (const [dx, dy] of [[2000, 2000], [-4000, -4000], [3000, -500]]) {
        window.kit.down(1, b.cx, b.cy);
        window.kit.move(1, b.cx + dx, b.cy + dy);
        window.kit.up(1, b.cx + dx, b.cy + dy);
        const frame = document.getElementById('zoom');
        const r = frame.getBoundingClientRect();
        const z = window.kit.zoom();
        const o = { left: r.left - z.x, top: r.top - z.y };
        samples.push({ covers: r.left <= o.left + 0.01 && r.top <= o.top + 0.01 &&
          r.right >= o.left + z.w - 0.01 && r.bottom >= o.top + z.h - 0.01, z });
      }
      return samples;
    });
    for (const { covers, z } of got) {
      assert.ok(covers, JSON.stringify(z));
      assert.ok(z.x <= 0 && z.x >= z.w * (1 - z.s) - 0.01 && z.y <= 0 && z.y >= z.h * (1 - z.s) - 0.01);
    }
    await page.close();
  });
});

describe('turns reset the zoom', () => {
  const ways = [
    { name: 'ArrowRight', turn: (page) => page.keyboard.press('ArrowRight') },
    { name: 'the Next button', turn: (page) => page.click('#next') },
    { name: 'an engine turn', turn: (page) => page.evaluate(() => window.__flip.flipNext()) },
  ];
  for (const { name, turn } of ways) {
    test(name, async () => {
      const page = await openAtSpread(browser, bookUrl);
      await page.evaluate(() => { const b = window.kit.box(); window.kit.wheel(b.cx, b.cy, 0, -300, true); });
      assert.ok((await zoomOf(page)).zoomed);
      await turn(page);
      await page.waitForFunction(() => document.getElementById('indicator').textContent === '3-4/6');
      const z = await zoomOf(page);
      assert.deepEqual([z.s, z.zoomed, z.animated], [1, false, true]);
      await page.close();
    });
  }

  test('a hovering mouse peeks at a corner, but not while zoomed', async () => {
    const page = await openAtSpread(browser, bookUrl);
    const box = await page.evaluate(() => window.kit.box());
    await page.mouse.move(box.left + box.width - 20, box.top + 20, { steps: 4 });
    await page.waitForFunction(() => window.__flip.getState() === 'fold_corner');
    await page.mouse.move(box.cx, box.cy, { steps: 4 });
    await waitIdle(page);
    await page.evaluate(() => { const b = window.kit.box(); window.kit.wheel(b.cx, b.cy, 0, -300, true); });
    await page.mouse.move(box.left + box.width - 20, box.top + 20, { steps: 4 });
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.__flip.getState()), 'read');
    await page.close();
  });
});
