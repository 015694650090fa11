// The road of a book inside the real host: pages dropped in from images and
// a PDF, the preview served by the host's preview scheme, and "Create
// Flipbook" through the host's save dialog to a file on disk.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchTestHost } from './lib/app.mjs';
import { dropIntoEditor } from './lib/editor-drop.mjs';
import { launchChromium } from '../browser/lib/chromium.mjs';
import { png } from '../browser/lib/editor-page.mjs';
import { bookPageSources } from '../browser/lib/create-fixtures.mjs';
import { setControlValue } from '../browser/lib/editor-state.mjs';
import { makePdf, LETTER } from '../browser/lib/pdf-fixtures.mjs';
import { buildBookDocument } from '../../web/book/generator.js';

// Root writes through any permission bits; the read-only folder case runs
// in a child without that power (see the last test).
const READ_ONLY_ONLY = process.env.VELLUMO_READ_ONLY_CASE === '1';
const COVER_RGB = [214, 40, 40];
const PHOTOS = {
  'photo-1.png': png(300, 400, [...COVER_RGB, 255]),
  'photo-2.png': png(300, 400, [40, 160, 60, 255]),
};

let host;
let folder;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'vellumo-save-'));
  host = await launchTestHost();
  await host.waitForMainWindow();
});

after(async () => {
  await host?.close();
  if (folder) {
    spawnSync('chmod', ['-R', 'u+w', folder]);
    rmSync(folder, { recursive: true, force: true });
  }
});

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
const untilEditor = (js, timeout = 30_000) => host.waitFor(() => inEditor(js), { timeout });

function status() {
  return inEditor(() => {
    const line = document.getElementById('status');
    const kind = line.classList.contains('status--error') ? 'error' : line.classList.contains('status--ok') ? 'ok' : 'plain';
    return { text: line.textContent, kind };
  });
}

const setControl = (id, value) => inEditor(setControlValue, [id, value]);

async function loadBook() {
  if (await inEditor(() => document.querySelectorAll('#grid .thumb').length) > 0) return;
  await dropIntoEditor(host, [
    { name: 'photo-2.png', type: 'image/png', bytes: PHOTOS['photo-2.png'] },
    { name: 'photo-1.png', type: 'image/png', bytes: PHOTOS['photo-1.png'] },
    { name: 'Brochure.pdf', type: 'application/pdf', bytes: await makePdf([LETTER, LETTER]) },
  ]);
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 4, 60_000);
}

/**
 * Clicks "Create Flipbook" after the test has scripted the dialog, and waits
 * for the run to end. The page keeps the book document it encoded in this
 * run, which is the one the editor built and handed to the bridge.
 */
async function create() {
  await inEditor(() => {
    // The editor encodes the book in slices, in order; joined they are the document.
    if (!window.__encodeWatched) {
      const encodeInto = TextEncoder.prototype.encodeInto;
      TextEncoder.prototype.encodeInto = function (text, bytes) {
        window.__encoded += text;
        return encodeInto.call(this, text, bytes);
      };
      window.__encodeWatched = true;
    }
    window.__encoded = '';
    document.getElementById('status').textContent = '';
    document.getElementById('generate').click();
    return true;
  });
  await untilEditor(() => !document.getElementById('generate').disabled
    && document.getElementById('status').textContent !== '', 60_000);
  return status();
}

/**
 * The generator's document for the pages `built` carries and the editor's
 * settings. The grid shows thumbnails, so the pages come from the book; the
 * photos must be their files' own bytes, and the PDF pages images of their own.
 */
async function expectedDocument(built) {
  const pages = bookPageSources(built);
  const names = await inEditor(() => [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title));
  assert.equal(pages.length, names.length);
  names.forEach((name, i) => {
    if (PHOTOS[name]) assert.equal(pages[i], `data:image/png;base64,${PHOTOS[name].toString('base64')}`, name);
    else assert.match(pages[i].slice(0, 30), /^data:image\/(png|jpeg);base64,/, name);
  });
  const state = await inEditor(async (first) => {
    const image = new Image();
    image.src = first;
    await image.decode();
    return {
      ratio: image.naturalWidth / image.naturalHeight,
      title: document.getElementById('title').value.trim() || 'Flipbook',
      sound: document.getElementById('sound').checked,
      poweredBy: document.getElementById('powered-by').checked,
    };
  }, pages[0]);
  return buildBookDocument({ ...state, pages });
}

/** Share of the screen's pixels in the given colour, read from the Xvfb root window. */
function screenShare(rgb) {
  const raw = execFileSync('import', ['-window', 'root', '-depth', '8', 'rgb:-'], { maxBuffer: 64 << 20 });
  let hits = 0;
  for (let i = 0; i < raw.length; i += 3) {
    if (Math.abs(raw[i] - rgb[0]) < 12 && Math.abs(raw[i + 1] - rgb[1]) < 12 && Math.abs(raw[i + 2] - rgb[2]) < 12) hits += 1;
  }
  return hits / (raw.length / 3);
}

test('the preview shows the book from the preview scheme, and Escape in the book closes it', { skip: READ_ONLY_ONLY }, async () => {
  await loadBook();
  assert.deepEqual(
    await inEditor(() => [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title)),
    ['Brochure p1', 'Brochure p2', 'photo-1.png', 'photo-2.png'],
  );
  // The red photo as cover, so the book is easy to find on the screen.
  await inEditor(() => {
    const cover = document.getElementById('cover');
    cover.value = '2';
    cover.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  });
  const before = screenShare(COVER_RGB);

  await inEditor(() => (document.getElementById('preview').click(), true));
  await untilEditor(() => !document.getElementById('preview-layer').hidden);
  const shown = await inEditor(() => ({
    src: document.getElementById('preview-frame').getAttribute('src'),
    title: document.getElementById('preview-title').textContent,
    focused: document.activeElement === document.getElementById('preview-frame'),
  }));
  assert.match(shown.src, /^preview:\/\/localhost\/book\.html\?v=\d{13}$/);
  assert.equal(shown.title, 'Preview: Brochure');
  assert.equal(shown.focused, true);

  // The frame is of another origin; what it shows is read off the screen.
  await host.waitFor(() => screenShare(COVER_RGB) > before + 0.02, { timeout: 20_000, interval: 300 });

  // A real key press (through the X server) goes to the focused book, which asks its parent to close.
  await inEditor(() => {
    window.__escapes = [];
    const frame = document.getElementById('preview-frame');
    window.addEventListener('message', (event) => {
      window.__escapes.push({ data: event.data, fromFrame: event.source === frame.contentWindow });
    }, true);
    return true;
  });
  execFileSync('xdotool', ['key', 'Escape']);
  await untilEditor(() => document.getElementById('preview-layer').hidden);
  assert.deepEqual(await inEditor(() => window.__escapes), [{ data: { vellumo: 'escape' }, fromFrame: true }]);
  assert.equal(await inEditor(() => document.getElementById('preview-frame').hasAttribute('src')), false);
});

test('the saved file holds exactly the document the editor built, and it turns its pages', { skip: READ_ONLY_ONLY }, async () => {
  await loadBook();
  await setControl('title', 'My Book');
  await setControl('sound', true);
  const path = join(folder, 'chosen name.html');
  await host.answerSaveDialog(path);
  const since = host.events.length;

  const result = await create();

  const asked = await host.waitForEvent('save-dialog', { since });
  assert.equal(asked.proposedName, 'my-book.html');
  const built = await inEditor(() => window.__encoded);
  assert.deepEqual(result, { text: `Saved ${path} (${(built.length / 1048576).toFixed(1)} MB)`, kind: 'ok' });
  const written = readFileSync(path);
  assert.equal(written.length, Buffer.byteLength(built));
  assert.equal(sha256(written), sha256(Buffer.from(built, 'utf8')));
  // And that document is the generator's book for these pages and settings.
  assert.equal(sha256(built), sha256(await expectedDocument(built)));

  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(pathToFileURL(path).href);
    await page.waitForFunction(() => document.body.classList.contains('is-ready'), null, { timeout: 20_000 });
    assert.equal(await page.title(), 'My Book');
    assert.equal(await page.locator('#mute').count(), 1);
    const first = await page.textContent('#indicator');
    await page.click('#next');
    await page.waitForFunction((text) => document.getElementById('indicator').textContent !== text, first);
  } finally {
    await browser.close();
  }
});

/** What a file has besides its bytes: owner, group, mode, ACL and extended attributes. */
function attributes(path) {
  const { uid, gid, mode } = statSync(path);
  return {
    uid, gid, mode: mode & 0o7777,
    acl: execFileSync('getfacl', ['--omit-header', '--numeric', path]).toString(),
    attributes: execFileSync('getfattr', ['--dump', '--absolute-names', path]).toString(),
  };
}

test('saving over a book keeps its owner, group, mode, ACL and attributes', { skip: READ_ONLY_ONLY }, async () => {
  await loadBook();
  const shared = join(folder, 'shared.html');
  writeFileSync(shared, 'the old book');
  chownSync(shared, 1234, 100);
  chmodSync(shared, 0o640);
  execFileSync('setfacl', ['-m', 'u:4321:rw', shared]);
  execFileSync('setfattr', ['-n', 'user.tag', '-v', 'blue', shared]);
  const before = attributes(shared);
  await host.answerSaveDialog(shared);
  assert.equal((await create()).kind, 'ok');
  assert.match(readFileSync(shared, 'utf8'), /^<!doctype html>/i);
  assert.deepEqual(attributes(shared), before);
});

test('cancelling the dialog writes nothing and says so', { skip: READ_ONLY_ONLY }, async () => {
  await loadBook();
  await host.answerSaveDialog(null);
  assert.deepEqual(await create(), { text: 'Save cancelled.', kind: 'plain' });
  assert.equal(await inEditor(() => document.getElementById('busy').hidden), true);
});

test('a folder without write permission is reported and the old file stays intact', async (t) => {
  if (process.getuid?.() === 0 && !READ_ONLY_ONLY) {
    // Run this case again in a child that has lost root's power to ignore permission bits.
    const env = { ...process.env, VELLUMO_READ_ONLY_CASE: '1' };
    delete env.NODE_TEST_CONTEXT;
    const child = spawnSync('setpriv', [
      '--inh-caps=-dac_override,-dac_read_search', '--bounding-set=-dac_override,-dac_read_search',
      process.execPath, '--test-reporter=tap', '--test-name-pattern=write permission', fileURLToPath(import.meta.url),
    ], { env, encoding: 'utf8', timeout: 300_000 });
    assert.equal(child.status, 0, `${child.stdout}\n${child.stderr}`);
    assert.match(child.stdout, /# pass 1/);
    return;
  }
  const locked = join(folder, 'locked');
  mkdirSync(locked);
  const old = join(locked, 'book.html');
  writeFileSync(old, 'the old book');
  chmodSync(old, 0o444);
  chmodSync(locked, 0o555);
  await loadBook();

  for (const target of [old, join(locked, 'new.html')]) {
    await host.answerSaveDialog(target);
    assert.deepEqual(await create(), {
      text: `Could not save the flipbook: ${target}: Permission denied (os error 13)`, kind: 'error',
    });
  }
  assert.equal(readFileSync(old, 'utf8'), 'the old book');
  assert.equal(existsSync(join(locked, 'new.html')), false);
  assert.equal(await inEditor(() => document.querySelectorAll('#grid .thumb').length), 4);
  t.diagnostic('checked without the power to override permissions');
});
