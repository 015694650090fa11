// The splash page as the splash window shows it, at 800 × 500.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startEditorSuite, WEB_ROOT } from './lib/editor-page.mjs';

let suite;
let server;
let browser;
before(async () => {
  suite = await startEditorSuite();
  ({ server, browser } = suite);
});
after(async () => { await suite?.close(); });

async function openSplash(reducedMotion) {
  const page = await browser.newPage({ viewport: { width: 800, height: 500 }, reducedMotion });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  await page.goto(`${server.url}/splash.html`);
  await page.waitForFunction(() => document.getElementById('version').textContent !== '');
  return page;
}

const barScale = (page) => page.$eval('.splash__bar', (bar) => bar.getBoundingClientRect().width / bar.parentElement.getBoundingClientRect().width);

test('the splash shows its texts, the symbol and the version line', async () => {
  const page = await openSplash('no-preference');
  assert.equal(await page.title(), 'Vellumo');
  assert.equal(await page.textContent('#version'), 'Version 0.1.0');
  assert.equal((await page.textContent('[role="status"]')).trim(), 'Preparing Vellumo…');
  assert.equal(await page.$eval('.splash__symbol', (img) => img.complete && img.naturalWidth), 512);
  // The bar fills to 92 % and stops there; it does not track real progress.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' || a.effect.getTiming().iterations === Infinity));
  assert.ok(Math.abs(await barScale(page) - 0.92) < 0.01);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with reduced motion nothing moves and the bar is full at once', async () => {
  const page = await openSplash('reduce');
  assert.equal(await page.evaluate(() => document.getAnimations().length), 0);
  assert.ok(Math.abs(await barScale(page) - 1) < 0.01);
  assert.equal(await page.$eval('.splash__name', (name) => getComputedStyle(name).opacity), '1');
  await page.close();
});

test('neither page carries an inline script, which the host would refuse', () => {
  for (const page of ['splash.html', 'index.html']) {
    const html = readFileSync(join(WEB_ROOT, page), 'utf8');
    const inline = [...html.matchAll(/<script\b([^>]*)>([^]*?)<\/script>/gi)]
      .filter(([, attributes, body]) => !/\bsrc=/.test(attributes) || body.trim() !== '');
    assert.deepEqual(inline.map(([tag]) => tag), [], page);
  }
});
