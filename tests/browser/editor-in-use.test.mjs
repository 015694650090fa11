// The editor as a user handles it, with real keys, drags and drops: one row
// per way work used to be lost or hidden. Each row drives the page the way a
// person would and checks what they would see (pixels where it is drawn).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite, png, pngFile, fileSpec, pick, pageNames, statusOf } from './lib/editor-page.mjs';
import { installFakeHost } from './lib/create-fixtures.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

const DEFAULT_SIZE = { width: 1100, height: 760 };
const SMALLEST_SIZE = { width: 720, height: 520 };

/** A light grey page, far from the accent colour that markers are drawn in. */
const greyPage = (name) => fileSpec(name, png(30, 40, [200, 200, 200, 255]));

/** An editor holding pages named A.png, B.png, … in that order, imported as one batch. */
async function bookOf(letters, { viewport = DEFAULT_SIZE, fakeHost } = {}) {
  const page = await suite.browser.newPage({ viewport, acceptDownloads: true });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  if (fakeHost) await installFakeHost(page, fakeHost);
  await page.goto(`${suite.server.url}/`);
  await page.waitForFunction(() => !document.getElementById('welcome').hidden);
  if (letters) await pick(page, [...letters].map((letter) => greyPage(`${letter}.png`)));
  return page;
}

const order = async (page) => (await pageNames(page)).map((name) => name[0]).join('');
const thumb = (page, letter) => page.locator(`#grid .thumb[title="${letter}.png"]`);

/**
 * How many pixels of a screenshot of `clip` are drawn in the accent colour
 * (#7167ff), give or take the anti-aliasing at their edges.
 */
async function accentPixels(page, clip) {
  const shot = await page.screenshot({ clip });
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - 113) < 24 && Math.abs(data[i + 1] - 103) < 24 && data[i + 2] > 225) count += 1;
    }
    return count;
  }, shot.toString('base64'));
}

/** Starts a thumbnail drag of page `from` and hovers it over `onto`'s `side` half. */
async function hoverDrag(page, from, onto, side) {
  return page.evaluate(({ from, onto, side }) => {
    const thumbs = document.querySelectorAll('#grid .thumb');
    window.__drag = new DataTransfer();
    const fire = (target, type, clientX, clientY) => target.dispatchEvent(
      new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: window.__drag, clientX, clientY }),
    );
    fire(thumbs[from], 'dragstart', 0, 0);
    const box = thumbs[onto].getBoundingClientRect();
    fire(thumbs[onto], 'dragover', side === 'right' ? box.right - 5 : box.left + 5, box.top + box.height / 2);
    return { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
  }, { from, onto, side });
}

/** A drop of image files from outside the window onto page `onto`. */
function dropFiles(page, onto, names) {
  return page.evaluate(async ({ onto, names }) => {
    const data = new DataTransfer();
    for (const name of names) {
      const canvas = new OffscreenCanvas(20, 30);
      canvas.getContext('2d').fillRect(0, 0, 20, 30);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      data.items.add(new File([blob], name, { type: 'image/png' }));
    }
    const target = document.querySelectorAll('#grid .thumb')[onto];
    const box = target.getBoundingClientRect();
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, {
        bubbles: true, cancelable: true, dataTransfer: data, clientX: box.left + 5, clientY: box.top + 20,
      }));
    }
  }, { onto, names });
}

/** Whether the whole of `selector` can be seen and clicked, without scrolling anything. */
function fullyShown(page, selector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) return false;
    // Far enough in from the corners that their rounding does not count.
    const inset = 10;
    return [[box.left + inset, box.top + inset], [box.right - inset, box.top + inset],
      [box.left + inset, box.bottom - inset], [box.right - inset, box.bottom - inset]]
      .every(([x, y]) => element.contains(document.elementFromPoint(x, y)));
  }, selector);
}

const cases = [
  ['a thumbnail drag paints its drop marker beside the page under the pointer', async () => {
    const page = await bookOf('ABCD');
    for (const [side, edge] of [['right', 'right'], ['left', 'left']]) {
      const box = await hoverDrag(page, 0, 2, side);
      const x = box[edge];
      const clip = { x: x - 16, y: box.top + 20, width: 32, height: Math.max(20, box.bottom - box.top - 60) };
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const painted = await accentPixels(page, clip);
      assert.ok(painted >= 2 * clip.height, `${side}: ${painted} accent pixels beside the page`);
      await page.evaluate(() => document.querySelector('#grid .thumb').dispatchEvent(
        new DragEvent('dragend', { bubbles: true, dataTransfer: window.__drag })));
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      assert.equal(await accentPixels(page, clip), 0, `${side}: the marker goes with the drag`);
    }
    await page.close();
  }],

  ['while the preview is open, the editor behind it takes no keys and no focus', async () => {
    const page = await bookOf('ABC');
    await thumb(page, 'B').click();
    await page.click('#preview');
    await page.waitForFunction(() => !document.getElementById('preview-layer').hidden);
    // The book must be there: while its frame holds nothing to focus, Tab
    // and Shift+Tab go round "Close preview" alone, and the Enter below
    // would press it.
    const book = await (await page.$('#preview-frame')).contentFrame();
    await book.waitForFunction(() => document.body?.classList.contains('is-ready'));
    await page.focus('#preview-close');
    const reached = [];
    for (const key of ['Shift+Tab', 'Shift+Tab', 'Tab', 'Tab', 'Tab']) {
      await page.keyboard.press(key);
      reached.push(await page.evaluate(() => Boolean(document.activeElement.closest('#editor, #welcome'))));
    }
    assert.deepEqual(reached, [false, false, false, false, false], 'Tab stays out of the editor');
    await page.focus('#preview-close');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    for (const key of ['Delete', 'Backspace', 'Control+z']) {
      await page.focus('#preview-close');
      await page.keyboard.press(key);
    }
    await page.evaluate(() => document.body.focus());
    await page.keyboard.press('Delete');
    assert.equal(await page.evaluate(() => document.getElementById('editor').inert), true);
    await page.click('#preview-close');
    assert.equal(await order(page), 'ABC');
    assert.equal(await page.evaluate(() => document.getElementById('editor').inert), false);
    await page.close();
  }],

  ['a previewed document cannot navigate the editor away', async () => {
    const page = await bookOf('AB', { fakeHost: { set_preview: 'ok:null' } });
    // What a hostile book could do: a link to the top window, and script that moves it.
    await page.route('**/preview-scheme/**', (route) => route.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><a id="away" href="${suite.server.url}/index.html?replaced" target="_top">away</a>
        <script>window.tryScript = () => { try { top.location.href = '/index.html?script'; } catch (e) {} };</script>`,
    }));
    await page.click('#preview');
    const frame = await (await page.waitForSelector('#preview-frame[src]')).contentFrame();
    await frame.waitForSelector('#away');
    await frame.click('#away');
    await frame.evaluate(() => window.tryScript());
    await page.waitForTimeout(500);
    assert.equal(page.url(), `${suite.server.url}/`);
    assert.equal(await page.getAttribute('#preview-frame', 'sandbox'), 'allow-scripts');
    await page.click('#preview-close');
    assert.equal(await order(page), 'AB');
    await page.close();
  }],

  ['the cover choice by keys changes the book only once the choice is made', async () => {
    const page = await bookOf('ABCD');
    await page.focus('#cover');
    for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowDown');
    assert.equal(await order(page), 'ABCD', 'arrows only move through the choices');
    assert.equal(await page.inputValue('#cover'), '3');
    await page.keyboard.press('Enter');
    assert.equal(await order(page), 'DABC');
    assert.equal(await page.inputValue('#cover'), '0');

    // Leaving the field makes the choice too; Escape takes it back.
    await page.focus('#cover');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.equal(await order(page), 'BDAC');
    await page.focus('#cover');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#cover'), '0');
    await page.evaluate(() => document.body.focus());
    assert.equal(await order(page), 'BDAC');

    // A pointer choice still moves the page at once.
    await page.selectOption('#cover', '3');
    assert.equal(await order(page), 'CBDA');
    await page.close();
  }],

  ['a thumbnail drag cut short by an import does not move pages on a later file drop', async () => {
    const page = await bookOf('ABC');
    await page.evaluate(() => {
      window.__dragged = document.querySelector('#grid .thumb');
      window.__dragged.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: new DataTransfer() }));
    });
    await pick(page, [pngFile('D.png')]);
    // The drag ends outside the grid, at the element it started from.
    await page.evaluate(() => window.__dragged.dispatchEvent(new DragEvent('dragend', { bubbles: true })));
    await dropFiles(page, 2, ['E.png']);
    await page.waitForFunction(() => document.querySelectorAll('#grid .thumb').length === 5);
    assert.equal(await order(page), 'ABCDE');
    await page.close();
  }],

  ['"Create Flipbook" stays in sight with a message shown, at the default and the smallest size', async () => {
    for (const viewport of [DEFAULT_SIZE, SMALLEST_SIZE]) {
      const page = await bookOf('AB', { viewport });
      await pick(page, [pngFile('C.png'), fileSpec('notes.txt', 'text')]);
      assert.equal((await statusOf(page)).shown, true);
      assert.equal(await fullyShown(page, '#generate'), true, `${viewport.width} × ${viewport.height}`);
      await pick(page, [fileSpec('broken.png', 'not a png')]);
      assert.equal((await statusOf(page)).kind, 'error');
      assert.equal(await fullyShown(page, '#generate'), true, `${viewport.width} × ${viewport.height}, error`);
      await page.close();
    }
  }],

  ['closing with unsaved pages asks first, in the app\'s own dialog', async () => {
    const page = await bookOf('', { fakeHost: { save_flipbook: 'ok:"/home/ann/book.html"' } });
    const requestClose = () => page.evaluate(() => window.vellumoRequestClose());
    const closeCalls = () => page.evaluate(() => window.__calls.filter((call) => call.command === 'close_window').length);
    assert.equal(await requestClose(), true, 'nothing to lose');
    await pick(page, [pngFile('A.png')]);
    assert.equal(await requestClose(), false);
    const dialog = page.getByRole('dialog', { name: 'Save the book before closing?' });
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'hidden' });
    assert.equal(await closeCalls(), 0);
    assert.equal(await order(page), 'A');

    assert.equal(await requestClose(), false);
    await dialog.getByRole('button', { name: 'Close Without Saving' }).click();
    await page.waitForFunction(() => window.__calls.some((call) => call.command === 'close_window'));

    // Saved: nothing to ask. Changed again: asks again; undone back to the saved pages: does not.
    await page.click('#generate');
    await page.waitForFunction(() => /^Saved /.test(document.getElementById('status').textContent));
    assert.equal(await requestClose(), true, 'just saved');
    await pick(page, [pngFile('B.png')]);
    assert.equal(await requestClose(), false, 'changed since the save');
    await page.keyboard.press('Escape');
    await page.evaluate(() => document.body.focus());
    await page.keyboard.press('Control+z');
    assert.equal(await requestClose(), true, 'back to the saved pages');
    await page.close();
  }],

  ['a plain browser asks before leaving a page with unsaved pages', async () => {
    const page = await bookOf('A');
    // Browsers ask only after the user has interacted with the page.
    await thumb(page, 'A').click();
    const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
      resolve(dialog.type());
      dialog.dismiss();
    }));
    const reloaded = page.waitForEvent('load').then(() => 'reloaded without asking');
    await page.evaluate(() => location.reload());
    assert.equal(await Promise.race([asked, reloaded]), 'beforeunload');
    assert.equal(await order(page), 'A', 'staying keeps the pages');
    await page.close();
  }],

  ['a very long title still gives a file name the file system takes', async () => {
    const page = await bookOf('A');
    await page.fill('#title', 'A long winter tale '.repeat(30));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#generate')]);
    const name = download.suggestedFilename();
    assert.ok(Buffer.byteLength(name) <= 255, `${Buffer.byteLength(name)} bytes`);
    assert.match(name, /^a-long-winter-tale-.*[a-z]\.html$/);
    await download.path();
    await page.close();
  }],
];

for (const [name, run] of cases) test(name, run);
