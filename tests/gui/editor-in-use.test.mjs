// The editor inside the real host (WebKitGTK under Xvfb) as a user handles
// it: files dragged from another program light the drop zone and land once,
// the sandboxed preview still runs its book, and closing with unsaved pages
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
