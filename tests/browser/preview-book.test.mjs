// The preview layer in a plain browser (object URLs) and, with a stand-in
// bridge, on the host's side (set_preview, then the preview address).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite } from './lib/editor-page.mjs';
import { drawImages, openEditor, addPages, setControl } from './lib/create-fixtures.mjs';

let suite;
let server;
let browser;
before(async () => {
  suite = await startEditorSuite();
  ({ server, browser } = suite);
});
after(async () => { await suite?.close(); });

async function editorWithPages(options, specs) {
  const page = await openEditor(browser, server.url, options);
  const files = await drawImages(page, specs ?? [
    { name: 'a.png', width: 300, height: 400, colour: [120, 30, 30], noise: 16, type: 'image/png' },
    { name: 'b.png', width: 300, height: 400, colour: [30, 120, 30], noise: 16, type: 'image/png' },
  ]);
  await addPages(page, files);
  return { page, files };
}

function previewState(page) {
  return page.evaluate(() => {
    const frame = document.getElementById('preview-frame');
    return {
      open: !document.getElementById('preview-layer').hidden,
      title: document.getElementById('preview-title').textContent,
      src: frame.getAttribute('src'),
      focused: document.activeElement === frame,
    };
  });
}

async function bookFrame(page) {
  const handle = await page.$('#preview-frame');
  const frame = await handle.contentFrame();
  await frame.waitForSelector('#book');
  return frame;
}

const blobAlive = (page, url) => page.evaluate((href) => fetch(href).then(() => true, () => false), url);

test('opening shows the book from an object URL; closing revokes it and the next opening makes a new one', async () => {
  const { page } = await editorWithPages();
  assert.equal((await previewState(page)).open, false);

  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('preview-layer').hidden);
  const first = await previewState(page);
  assert.equal(first.title, 'Preview: Untitled book');
  assert.match(first.src, /^blob:/);
  assert.equal(first.focused, true);
  const frame = await bookFrame(page);
  assert.equal(await frame.title(), 'Flipbook');
  assert.equal(await frame.locator('.page').count(), 2);
  assert.equal(await blobAlive(page, first.src), true);

  await page.click('#preview-close');
  const closed = await previewState(page);
  assert.equal(closed.open, false);
  assert.equal(closed.src, null);
  assert.equal(await blobAlive(page, first.src), false);

  await setControl(page, 'title', 'Summer Trip');
  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('preview-layer').hidden);
  const second = await previewState(page);
  assert.equal(second.title, 'Preview: Summer Trip');
  assert.match(second.src, /^blob:/);
  assert.notEqual(second.src, first.src);
  assert.equal(await (await bookFrame(page)).title(), 'Summer Trip');

  // Opening again while open replaces the book and releases the old URL.
  // The layer covers the button, so this stands for any other caller of the same action.
  await page.evaluate(() => document.getElementById('preview').click());
  await page.waitForFunction((old) => document.getElementById('preview-frame').getAttribute('src') !== old, second.src);
  assert.equal(await blobAlive(page, second.src), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Escape closes the preview from the book and from the close button; foreign messages do not', async () => {
  const { page } = await editorWithPages();
  const open = async () => {
    await page.click('#preview');
    await page.waitForFunction(() => !document.getElementById('preview-layer').hidden);
    return bookFrame(page);
  };

  const frame = await open();
  // Messages that are not the framed book's escape request leave the preview open.
  await page.evaluate(() => window.postMessage({ vellumo: 'escape' }, '*'));
  await page.evaluate(() => {
    const other = document.createElement('iframe');
    other.id = 'stranger';
    other.srcdoc = '<script>parent.postMessage({ vellumo: "escape" }, "*")<\/script>';
    document.body.append(other);
    return new Promise((done) => { other.onload = done; });
  });
  await frame.evaluate(() => {
    parent.postMessage({ vellumo: 'close' }, '*');
    parent.postMessage('escape', '*');
    parent.postMessage(null, '*');
  });
  await page.waitForTimeout(200);
  assert.equal((await previewState(page)).open, true);

  // Escape pressed in the book: the book asks its parent to close.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('preview-layer').hidden);

  await open();
  await page.focus('#preview-close');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('preview-layer').hidden);
  assert.equal((await previewState(page)).src, null);
  await page.close();
});

test('the preview ignores phone optimisation but follows the sound switch', async () => {
  const { page, files } = await editorWithPages({}, [
    { name: 'wide.jpg', width: 2400, height: 1200, colour: [60, 90, 120], noise: 48, type: 'image/jpeg', quality: 0.95 },
  ]);
  await setControl(page, 'phone', true);
  await setControl(page, 'sound', true);
  await page.click('#preview');
  const frame = await bookFrame(page);
  assert.equal(await frame.getAttribute('.page__art', 'src'), files[0].dataUrl);
  assert.equal(await frame.locator('#mute').count(), 1);
  await page.click('#preview-close');

  await setControl(page, 'sound', false);
  await page.click('#preview');
  const silent = await bookFrame(page);
  assert.equal(await silent.locator('#mute').count(), 0);
  await page.close();
});

test('the sandboxed book still plays its page-turn sound and asks to be closed', async () => {
  const page = await openEditor(browser, server.url);
  // Counts the sound's plays in every frame, the sandboxed book's included.
  await page.addInitScript(() => {
    window.plays = 0;
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      window.plays += 1;
      return start.apply(this, args);
    };
  });
  await page.reload();
  const files = await drawImages(page, [1, 2, 3, 4].map((n) => (
    { name: `${n}.png`, width: 300, height: 400, colour: [40 * n, 30, 30], type: 'image/png' })));
  await addPages(page, files);
  await setControl(page, 'sound', true);
  await page.click('#preview');
  const frame = await bookFrame(page);
  assert.equal(await page.getAttribute('#preview-frame', 'sandbox'), 'allow-scripts');
  assert.equal(await frame.evaluate(() => origin), 'null', 'the book has no origin of the editor');
  await frame.waitForFunction(() => document.body.classList.contains('is-ready'));
  await page.keyboard.press('ArrowRight');
  await frame.waitForFunction(() => window.plays > 0);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('preview-layer').hidden);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with nothing to show the Preview button does nothing', async () => {
  const page = await openEditor(browser, server.url);
  await page.evaluate(() => document.getElementById('preview').click());
  await page.waitForTimeout(100);
  assert.equal((await previewState(page)).open, false);
  await page.close();
});

test('inside the host the book goes to set_preview before the preview address is loaded', async () => {
  const { page } = await editorWithPages({ fakeHost: { set_preview: 'hold' } });
  await setControl(page, 'title', 'Hosted');
  await page.click('#preview');
  await page.waitForFunction(() => typeof window.__release === 'function');
  // Until the host has the book, the layer stays closed and the frame empty.
  assert.deepEqual(await previewState(page), { open: false, title: '', src: null, focused: false });
  await page.evaluate(() => window.__release(null));
  await page.waitForFunction(() => !document.getElementById('preview-layer').hidden);

  const state = await previewState(page);
  assert.match(state.src, /^http:\/\/127\.0\.0\.1:\d+\/preview-scheme\/book\.html\?v=\d{13}$/);
  assert.equal(state.title, 'Preview: Hosted');
  const [call] = await page.evaluate(() => window.__calls.filter((entry) => entry.command === 'set_preview'));
  assert.match(call.text, /^<!DOCTYPE html>[\s\S]*<title>Hosted<\/title>/);

  // Closing sends nothing to the host.
  await page.click('#preview-close');
  assert.equal(await page.evaluate(() => window.__calls.filter((entry) => entry.command === 'set_preview').length), 1);
  await page.close();
});

test('a failed set_preview leaves the preview closed and says why in the status line', async () => {
  const { page } = await editorWithPages({ fakeHost: { set_preview: 'reject:expected a raw body' } });
  await page.click('#preview');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.equal(await page.locator('#status').textContent(), 'Could not preview the flipbook: expected a raw body');
  assert.equal(await page.locator('#status').evaluate((line) => line.classList.contains('status--error')), true);
  assert.equal((await previewState(page)).open, false);
  assert.ok(page.consoleErrors.some((text) => text.includes('expected a raw body')));
  await page.close();
});
