// The editor inside the real host (WebKitGTK under Xvfb): start-up reveals
// the main window, PDF.js renders in its own worker from the app scheme,
// "Add Folder" goes through the host's folder chooser, and files dropped
// through the host land as one batch without a title suggestion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';
import { png } from '../browser/lib/editor-page.mjs';
import { LETTER, makePdf } from '../browser/lib/pdf-fixtures.mjs';

let host;
let folder;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'vellumo-editor-'));
  host = await launchTestHost();
});

after(async () => {
  await host?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
const untilEditor = (js, timeout = 60_000) => host.waitFor(() => inEditor(js), { timeout });
const names = () => inEditor(() => [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title));

async function startOver() {
  await inEditor(() => (document.getElementById('reset').click(), true));
}

test('start-up reveals the editor no earlier than 1400 ms after its navigation', async () => {
  await host.waitForMainWindow({ timeout: 30_000 });
  const state = await inEditor(() => ({
    sinceNavigation: performance.now(),
    welcome: !document.getElementById('welcome').hidden,
    title: document.title,
  }));
  assert.ok(state.sinceNavigation >= 1400, `${state.sinceNavigation} ms`);
  assert.equal(state.welcome, true);
  assert.equal(state.title, 'Vellumo');
  assert.equal((await host.windowState('main')).visible, true);
});

test('PDF pages are rendered by the PDF.js worker inside the host', async () => {
  const pdf = await makePdf([LETTER, LETTER]);
  await inEditor((base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const files = [new File([bytes], 'Guide.pdf', { type: 'application/pdf' })];
    window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files } }));
    return true;
  }, pdf.toString('base64'));
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 2);
  const result = await inEditor(async () => {
    const images = [...document.querySelectorAll('#grid .thumb__image')];
    await Promise.all(images.map((image) => image.decode()));
    return {
      sizes: images.map((image) => [image.naturalWidth, image.naturalHeight]),
      // PDF.js loads its worker script into the page only when a real worker could not start.
      pageThreadWorker: Boolean(globalThis.pdfjsWorker),
      workers: performance.getEntriesByType('resource').filter((entry) => /pdf\.worker/.test(entry.name)).length,
      status: document.getElementById('status').textContent,
      title: document.getElementById('title').value,
    };
  });
  assert.deepEqual(result.sizes, [[1545, 2000], [1545, 2000]]);
  assert.equal(result.pageThreadWorker, false, 'no fallback to the page thread');
  assert.equal(result.status, '');
  assert.equal(result.title, 'Guide');
  assert.deepEqual(await names(), ['Guide p1', 'Guide p2']);
  await startOver();
});

function makeHoliday() {
  const holiday = join(folder, 'Holiday');
  mkdirSync(join(holiday, 'evening'), { recursive: true });
  writeFileSync(join(holiday, 'beach 10.png'), png(20, 30));
  writeFileSync(join(holiday, 'beach 9.png'), png(20, 30));
  writeFileSync(join(holiday, 'evening', 'Beach 1.png'), png(20, 30));
  return holiday;
}

test('"Add Folder" imports the chosen folder with its name as title', async () => {
  const holiday = makeHoliday();
  await host.answerFileChooser([holiday]);
  await inEditor(() => (document.getElementById('pick-folder').click(), true));
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 3);
  assert.deepEqual(await names(), ['Beach 1.png', 'beach 9.png', 'beach 10.png']);
  assert.equal(await inEditor(() => document.getElementById('title').value), 'Holiday');

  // The same files handed over as a drop suggest no title: dropped files carry no folder.
  await startOver();
  await inEditor(() => {
    const input = document.getElementById('input-folder');
    window.__folderFiles = null;
    // Keeps the chosen files for the drop below instead of importing them.
    input.addEventListener('change', (event) => {
      event.stopImmediatePropagation();
      window.__folderFiles = [...input.files];
    }, { capture: true, once: true });
    return true;
  });
  await host.answerFileChooser([holiday]);
  await inEditor(() => (document.getElementById('pick-folder').click(), true));
  await untilEditor(() => window.__folderFiles?.length === 3);
  assert.equal(await inEditor(() => window.__folderFiles[0].webkitRelativePath.startsWith('Holiday/')), true);
  await inEditor(() => {
    window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files: window.__folderFiles } }));
    return true;
  });
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 3);
  assert.equal(await inEditor(() => document.getElementById('title').value), '');
  await startOver();
});

// The page cannot wait for the host's answer before opening the chooser (the
// click's user gesture would be gone), so the folder wish must already be
// known when the chooser request reaches the host.
test('"Add Folder" announces a folder choice before its chooser opens', async () => {
  const since = host.events.length;
  await host.answerFileChooser(null);
  await inEditor(() => (document.getElementById('pick-folder').click(), true));
  const chooser = await host.waitForEvent('file-chooser', { since });
  assert.equal(chooser.folder, true);
});
