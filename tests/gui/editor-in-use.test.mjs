// The editor inside the real host (WebKitGTK under Xvfb) as a user handles
// it: files dragged from another program light the drop zone and land once,
// the sandboxed preview still runs its book (full screen too, with the reader
// tools on, whose thumbnails the estimate counts), and closing with unsaved pages
// asks in the page's own dialog. The drag is a real cross-process one: a
// small GTK drag source driven with xdotool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';
import { holdDragOverEditor, xdotool } from './lib/file-drag.mjs';
import { png } from '../browser/lib/editor-page.mjs';
import { buildBookDocument } from '../../web/book/generator.js';


let host;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vellumo-in-use-'));
  host = await launchTestHost();
  await host.waitForMainWindow({ timeout: 60_000 });
});

after(async () => {
  await host?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
const pageCount = () => inEditor(() => document.querySelectorAll('#grid .thumb').length);

async function startOver() {
  await inEditor(() => (document.getElementById('reset').click(), true));
}

const cases = [
  ['files dragged from a file manager light the drop zone, and one drop imports them once', async () => {
    const paths = ['a.png', 'b.png', 'c.png'].map((name, i) => {
      const path = join(scratch, name);
      writeFileSync(path, png(20 + i, 30));
      return path;
    });
    await inEditor(() => {
      window.__drops = 0;
      window.addEventListener('vellumo:drop', () => { window.__drops += 1; });
      return true;
    });
    const drop = await holdDragOverEditor(host, paths);
    await host.waitFor(() => inEditor(() => document.getElementById('dropzone').classList.contains('is-over')),
      { timeout: 15_000 });
    // The colour the border eases to, read without waiting for the easing.
    const border = await inEditor(() => {
      const zone = document.getElementById('dropzone');
      zone.style.transition = 'none';
      const colour = getComputedStyle(zone).borderTopColor;
      zone.style.transition = '';
      return colour;
    });
    assert.equal(border, 'rgb(113, 103, 255)', 'the drop zone border turns to the accent colour');
    await drop();
    await host.waitFor(async () => (await pageCount()) >= 3, { timeout: 60_000 });
    // One more round trip through the page after the import, so a second delivery would have arrived.
    await host.waitFor(() => inEditor(() => document.getElementById('busy').hidden));
    assert.equal(await pageCount(), 3);
    assert.equal(await inEditor(() => window.__drops), 1);
    assert.equal(await inEditor(() => document.getElementById('dropzone').classList.contains('is-over')), false);
    await startOver();
  }],

  ['the sandboxed preview runs its book, and the book\'s Escape closes it', async () => {
    await startOver();
    await inEditor(async () => {
      const canvas = new OffscreenCanvas(300, 400);
      canvas.getContext('2d').fillRect(0, 0, 300, 400);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      const files = ['one.png', 'two.png'].map((name) => new File([blob], name, { type: 'image/png' }));
      window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files } }));
      return true;
    });
    await host.waitFor(async () => (await pageCount()) === 2);
    await inEditor(() => {
      window.__bookSaid = [];
      window.addEventListener('message', (event) => {
        if (event.source === document.getElementById('preview-frame').contentWindow) window.__bookSaid.push(event.data);
      });
      document.getElementById('preview-frame').addEventListener('load', () => { window.__bookLoaded = true; }, { once: true });
      document.getElementById('preview').click();
      return true;
    });
    await host.waitFor(() => inEditor(() => !document.getElementById('preview-layer').hidden));
    assert.equal(await inEditor(() => document.getElementById('preview-frame').getAttribute('sandbox')), 'allow-scripts');
    // A real key press (through the X server) goes to the focused book, whose
    // own script asks its parent to close: the sandbox lets it run.
    await host.waitFor(() => inEditor(() => window.__bookLoaded), { timeout: 30_000 });
    xdotool('windowfocus', '--sync', (await host.windowState('main')).xid);
    xdotool('key', 'Escape');
    await host.waitFor(() => inEditor(() => document.getElementById('preview-layer').hidden));
    assert.deepEqual(await inEditor(() => window.__bookSaid), [{ vellumo: 'escape' }]);
    assert.equal(await inEditor(() => location.href), 'app://localhost/index.html');
    await startOver();
  }],

  ['the reader tools reach the book: the estimate counts the thumbnails, and the previewed book goes full screen', async () => {
    await startOver();
    await inEditor(async () => {
      const canvas = new OffscreenCanvas(300, 400);
      const context = canvas.getContext('2d');
      const files = [];
      for (const [i, colour] of ['#a33', '#3a3', '#33a'].entries()) {
        context.fillStyle = colour;
        context.fillRect(0, 0, 300, 400);
        files.push(new File([await canvas.convertToBlob({ type: 'image/png' })], `p${i}.png`, { type: 'image/png' }));
      }
      window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files } }));
      return true;
    });
    await host.waitFor(async () => (await pageCount()) === 3);
    const size = () => inEditor(() => document.getElementById('sum-size').textContent);
    const thumbs = await inEditor(() => [...document.querySelectorAll('#grid .thumb img')].map((image) => image.src));
    const plain = await size();
    for (const id of ['page-overview', 'go-to-page', 'full-screen']) {
      await inEditor((name) => (document.querySelector(`label:has(#${name})`).click(), true), id);
    }
    // The estimate is the generator's own count of what the tools add, thumbnails included.
    const bare = { title: '', pages: thumbs.map(() => ''), ratio: 1 };
    const added = buildBookDocument({ ...bare, overview: thumbs, goToPage: true, fullScreen: true }).length -
      buildBookDocument(bare).length;
    const kilobytes = (text) => Number(/^(\d+) KB$/.exec(text)[1]);
    const grown = kilobytes(await size()) - kilobytes(plain);
    assert.ok(Math.abs(grown - added / 1024) <= 1, `the estimate grew by ${grown} KB for ${added} characters`);

    await inEditor(() => {
      document.getElementById('preview-frame').addEventListener('load', () => { window.__bookLoaded = true; }, { once: true });
      window.__bookLoaded = false;
      document.getElementById('preview').click();
      return true;
    });
    await host.waitFor(() => inEditor(() => window.__bookLoaded), { timeout: 30_000 });
    xdotool('windowfocus', '--sync', (await host.windowState('main')).xid);
    // The book's F key, a real one: the frame allows full screen, and WebKit
    // keeps Escape for leaving it, so the preview stays until the next Escape.
    // Keys reach a book only once it has started, which the editor cannot
    // see, and one pressed before that does nothing: press until one is taken.
    const fullScreen = () => inEditor(() => document.fullscreenElement === document.getElementById('preview-frame'));
    for (let tries = 0; !(await fullScreen()); tries++) {
      assert.ok(tries < 10, 'F never took the preview to full screen');
      xdotool('key', 'f');
      await host.waitFor(fullScreen, { timeout: 5_000 }).catch(() => {});
    }
    xdotool('key', 'Escape');
    await host.waitFor(() => inEditor(() => document.fullscreenElement === null));
    assert.equal(await inEditor(() => document.getElementById('preview-layer').hidden), false);
    xdotool('key', 'Escape');
    await host.waitFor(() => inEditor(() => document.getElementById('preview-layer').hidden));
    for (const id of ['page-overview', 'go-to-page', 'full-screen']) {
      await inEditor((name) => (document.querySelector(`label:has(#${name})`).click(), true), id);
    }
    assert.equal(await size(), plain);
    await startOver();
  }],

  ['asked to close with unsaved pages, the page shows its own dialog and keeps the window', async () => {
    await startOver();
    const ask = () => inEditor("typeof window.vellumoRequestClose === 'function' ? window.vellumoRequestClose() : true");
    assert.equal(await ask(), true, 'nothing to lose');
    await inEditor(async () => {
      const canvas = new OffscreenCanvas(30, 40);
      canvas.getContext('2d').fillRect(0, 0, 30, 40);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files: [new File([blob], 'x.png', { type: 'image/png' })] } }));
      return true;
    });
    await host.waitFor(async () => (await pageCount()) === 1);
    assert.equal(await ask(), false);
    assert.equal(await inEditor(() => document.getElementById('close-confirm').open), true);
    xdotool('key', 'Escape');
    await host.waitFor(() => inEditor(() => !document.getElementById('close-confirm').open));
    assert.equal((await host.windowState('main')).visible, true);
    assert.equal(await pageCount(), 1);
  }],
];

for (const [name, run] of cases) test(name, run);
