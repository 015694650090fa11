// "Create Flipbook" in a plain browser (the book is downloaded) and, with a
// stand-in bridge, on the host's side of the editor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite } from './lib/editor-page.mjs';
import {
  drawImages, bookPageSources, measureImages, openEditor, addPages, setControl, createAndDownload, statusOf,
} from './lib/create-fixtures.mjs';

let suite;
let server;
let browser;
before(async () => {
  suite = await startEditorSuite();
  ({ server, browser } = suite);
});
after(async () => { await suite?.close(); });

const megabytes = (html) => (html.length / 1048576).toFixed(1);

test('phone optimisation shrinks, re-encodes or keeps each page, one busy step per page', async () => {
  const page = await openEditor(browser, server.url);
  const files = await drawImages(page, [
    { name: 'p1-large.jpg', width: 4000, height: 3000, colour: [90, 60, 30], noise: 48, type: 'image/jpeg', quality: 0.92 },
    { name: 'p2-noisy.png', width: 1200, height: 900, colour: [20, 80, 140], noise: 64, type: 'image/png' },
    { name: 'p3-coarse.jpg', width: 1200, height: 900, colour: [200, 40, 90], type: 'image/jpeg', quality: 0.3 },
    { name: 'p4-flat.png', width: 40, height: 30, colour: [10, 200, 10], alpha: 128, type: 'image/png' },
    { name: 'p5-half-clear.png', width: 600, height: 400, colour: [0, 0, 0], noise: 96, transparentLeft: true, type: 'image/png' },
  ]);
  await addPages(page, files);
  await setControl(page, 'phone', true);
  await page.evaluate(() => {
    window.__busy = [];
    const record = () => {
      const busy = document.getElementById('busy');
      const step = busy.hidden ? 'hidden'
        : `${document.getElementById('busy-text').textContent}|${document.getElementById('busy-detail').textContent}`;
      if (window.__busy.at(-1) !== step) window.__busy.push(step);
    };
    new MutationObserver(record).observe(document.getElementById('busy'), {
      attributes: true, childList: true, characterData: true, subtree: true,
    });
  });

  const { html } = await createAndDownload(page);

  const busySteps = await page.evaluate(() => window.__busy);
  // The first step shows no detail only for as long as no page is in work, too short to observe.
  assert.deepEqual(busySteps, [
    ...[1, 2, 3, 4, 5].map((i) => `Creating your flipbook…|Optimising page ${i} of 5`),
    'Creating your flipbook…|',
    'hidden',
  ]);

  const sources = bookPageSources(html);
  assert.equal(sources.length, 5);
  const [large, noisy, coarse, flat, halfClear] = await measureImages(page, sources, [0.1, 0.5]);
  assert.deepEqual([large.width, large.height, large.type], [1600, 1200, 'image/jpeg']);
  assert.deepEqual([noisy.width, noisy.height, noisy.type], [1200, 900, 'image/jpeg']);
  assert.ok(sources[1].length < files[1].dataUrl.length);
  // The re-encoded JPEG would be longer than these pages' own images, so they stay as imported.
  assert.equal(sources[2], files[2].dataUrl);
  assert.equal(sources[3], files[3].dataUrl);
  assert.equal(halfClear.type, 'image/jpeg');
  assert.ok(halfClear.pixel.slice(0, 3).every((channel) => channel > 245), `transparent area drawn ${halfClear.pixel}`);
  // The ratio is that of the page as imported, not of its optimised image.
  assert.match(html, /data-ratio="1\.333333"/);

  // The page list itself keeps the imported images: without the option the book carries them again.
  await setControl(page, 'phone', false);
  assert.deepEqual(bookPageSources((await createAndDownload(page)).html), files.map((file) => file.dataUrl));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a download is offered under the title slug and reported with its size', async () => {
  const page = await openEditor(browser, server.url);
  const files = await drawImages(page, [
    { name: 'a.png', width: 300, height: 200, colour: [40, 40, 200], noise: 16, type: 'image/png' },
  ]);
  await addPages(page, files);

  await setControl(page, 'title', '  Été 2024: Holiday!  ');
  const titled = await createAndDownload(page);
  assert.equal(titled.name, 'ete-2024-holiday.html');
  assert.match(titled.html, /<title>Été 2024: Holiday!<\/title>/);
  assert.deepEqual(await statusOf(page), {
    text: `Saved ete-2024-holiday.html (${megabytes(titled.html)} MB)`, kind: 'ok',
  });

  await setControl(page, 'title', '   ');
  const untitled = await createAndDownload(page);
  assert.equal(untitled.name, 'flipbook.html');
  assert.match(untitled.html, /<title>Flipbook<\/title>/);
  assert.deepEqual(await statusOf(page), { text: `Saved flipbook.html (${megabytes(untitled.html)} MB)`, kind: 'ok' });
  assert.equal(await page.locator('#busy').isHidden(), true);
  await page.close();
});

test('the book takes its ratio, cover and page order from the list at the moment of creation', async () => {
  const page = await openEditor(browser, server.url);
  const files = await drawImages(page, [
    { name: 'p1.png', width: 200, height: 100, colour: [200, 0, 0], type: 'image/png' },
    { name: 'p2.png', width: 100, height: 300, colour: [0, 200, 0], type: 'image/png' },
    { name: 'p3.png', width: 300, height: 300, colour: [0, 0, 200], type: 'image/png' },
  ]);
  await addPages(page, files);
  await setControl(page, 'sound', true);

  const first = await createAndDownload(page);
  assert.match(first.html, /data-ratio="2\.000000"/);
  assert.deepEqual(bookPageSources(first.html), files.map((file) => file.dataUrl));
  assert.match(first.html, /id="mute"/);

  await page.selectOption('#cover', '2');
  const second = await createAndDownload(page);
  assert.match(second.html, /data-ratio="1\.000000"/);
  assert.deepEqual(bookPageSources(second.html), [files[2], files[0], files[1]].map((file) => file.dataUrl));
  await page.close();
});

test('a page that cannot be decoded fails the run with a message and leaves everything as it was', async () => {
  const page = await openEditor(browser, server.url);
  const files = await drawImages(page, [
    { name: 'a.png', width: 50, height: 50, colour: [1, 2, 3], type: 'image/png' },
    { name: 'b.png', width: 50, height: 50, colour: [3, 2, 1], type: 'image/png' },
  ]);
  await addPages(page, files);
  await setControl(page, 'phone', true);
  await setControl(page, 'title', 'Kept');
  await page.evaluate(() => {
    HTMLImageElement.prototype.decode = () => Promise.reject(new DOMException('The source image cannot be decoded.', 'EncodingError'));
  });
  let downloaded = false;
  page.on('download', () => { downloaded = true; });
  await page.click('#generate');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');

  assert.deepEqual(await statusOf(page), {
    text: 'Could not save the flipbook: The source image cannot be decoded.', kind: 'error',
  });
  assert.equal(await page.locator('#busy').isHidden(), true);
  assert.equal(await page.locator('#generate').isEnabled(), true);
  assert.equal(await page.locator('#grid .thumb').count(), 2);
  assert.equal(await page.inputValue('#title'), 'Kept');
  assert.equal(downloaded, false);
  await page.close();
});

test('inside the host the bytes go to save_flipbook and every answer is reported', async (t) => {
  const cases = [
    {
      name: 'saved', answer: 'ok:"/home/ann/Books/my-book.html"', kind: 'ok',
      text: (html) => `Saved /home/ann/Books/my-book.html (${megabytes(html)} MB)`,
    },
    { name: 'cancelled', answer: 'ok:null', kind: 'plain', text: () => 'Save cancelled.' },
    {
      name: 'refused by the host', answer: 'reject:/ro/my-book.html: Permission denied (os error 13)', kind: 'error',
      text: () => 'Could not save the flipbook: /ro/my-book.html: Permission denied (os error 13)',
    },
  ];
  for (const entry of cases) {
    await t.test(entry.name, async () => {
      const page = await openEditor(browser, server.url, { fakeHost: { save_flipbook: entry.answer } });
      const files = await drawImages(page, [
        { name: 'a.png', width: 80, height: 60, colour: [9, 9, 9], noise: 8, type: 'image/png' },
      ]);
      await addPages(page, files);
      await setControl(page, 'title', 'My Book');
      await page.click('#generate');
      await page.waitForFunction(() => !document.getElementById('generate').disabled);

      const saves = await page.evaluate(() => window.__calls.filter((call) => call.command === 'save_flipbook'));
      assert.equal(saves.length, 1);
      const [save] = saves;
      assert.deepEqual(save.headers, { 'x-file-name': 'my-book.html' });
      assert.match(save.text, /^<!DOCTYPE html>[\s\S]*<title>My Book<\/title>[\s\S]*<\/html>\s*$/);
      assert.equal(save.busyHidden, true, 'the overlay is hidden while the dialog is open');
      assert.equal(save.generateDisabled, true);
      assert.deepEqual(await statusOf(page), { text: entry.text(save.text), kind: entry.kind });
      await page.close();
    });
  }
});

test('a second click while the save dialog is open starts nothing', async () => {
  const page = await openEditor(browser, server.url, { fakeHost: { save_flipbook: 'hold' } });
  const files = await drawImages(page, [{ name: 'a.png', width: 10, height: 10, colour: [0, 0, 0], type: 'image/png' }]);
  await addPages(page, files);
  await page.click('#generate');
  await page.waitForFunction(() => typeof window.__release === 'function');
  assert.equal(await page.locator('#generate').isDisabled(), true);
  await page.locator('#generate').click({ force: true });
  await page.evaluate(() => window.__release('/tmp/flipbook.html'));
  await page.waitForFunction(() => !document.getElementById('generate').disabled);
  assert.equal(await page.evaluate(() => window.__calls.filter((call) => call.command === 'save_flipbook').length), 1);
  assert.match((await statusOf(page)).text, /^Saved \/tmp\/flipbook\.html \(0\.\d MB\)$/);
  await page.close();
});
