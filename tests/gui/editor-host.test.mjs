// The editor inside the real host (WebKitGTK under Xvfb): start-up reveals
// the main window, finds every engine feature it needs and starts the PDF
// renderers warm; scans, photos and standard fonts are drawn by them with
// data from the app scheme, Cancel ends them, "Add Folder" goes through the
// host's folder chooser, and files dropped through the host land as one
// batch without a title suggestion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';
import { dropIntoEditor } from './lib/editor-drop.mjs';
import { png } from '../browser/lib/editor-page.mjs';
import { LETTER, PHOTO_LEFT, PHOTO_RIGHT, makePdf, photoPdf, slowPdf } from '../browser/lib/pdf-fixtures.mjs';
import { SCAN_INK, ccittScan, jbig2Scan, jpeg2000Scan } from '../browser/lib/scan-fixtures.mjs';
import { DINGBAT_INK, FONT_INK, standardFontsPdf } from '../browser/lib/font-fixtures.mjs';
import { gridPictureColours, inkOfColour } from '../browser/lib/grid-pictures.mjs';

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
const dropPdfs = (files) => dropIntoEditor(host, files.map(([name, bytes]) => ({ name, type: 'application/pdf', bytes })));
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

/** The mean colour, [r, g, b], of each grid picture inside `box` (fractions of the picture). */
function coloursOfPages(box) {
  return inEditor(gridPictureColours, box);
}

async function inkOfPages(box) {
  return (await coloursOfPages(box)).map(inkOfColour);
}

test('the engine has every feature the editor needs, and the PDF renderers start before any import', async () => {
  await host.waitForMainWindow({ timeout: 30_000 });
  // One renderer per core WebKit reports (it rounds up to 4 below 8 cores) but one, at most four.
  const ready = await untilEditor(() => {
    const marks = performance.getEntriesByName('pdf-renderer:ready');
    return marks.length > 0 && marks.length >= marks[0].detail.renderers
      && { marks: marks.length, renderers: marks[0].detail.renderers, cores: navigator.hardwareConcurrency };
  });
  assert.equal(ready.renderers, Math.max(1, Math.min(4, ready.cores - 1)));
  assert.equal(ready.marks, ready.renderers);
  assert.deepEqual(await inEditor(() => ({
    notice: document.getElementById('engine-notice').hidden,
    text: document.getElementById('engine-notice-text').textContent,
  })), { notice: true, text: '' });
});

test('Courier-Bold and ZapfDingbats left out of a PDF are drawn, in text and in a form, with no warning', async () => {
  await dropPdfs([['Form letter.pdf', await standardFontsPdf()]]);
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 3 && document.getElementById('busy').hidden, 120_000);
  const [text, dingbats, blank] = await Promise.all([FONT_INK, DINGBAT_INK, [0.6, 0.8, 0.95, 0.95]].map(inkOfPages));
  for (let page = 0; page < 3; page += 1) {
    assert.ok(text[page] > 0.02, `p${page + 1}: Courier-Bold drawn (ink ${text[page].toFixed(3)})`);
    assert.ok(dingbats[page] > 0.004, `p${page + 1}: ZapfDingbats drawn (ink ${dingbats[page].toFixed(3)})`);
    assert.ok(blank[page] < 0.01, `p${page + 1}: nothing where the page is empty`);
  }
  assert.deepEqual(await inEditor(() => ({
    status: document.getElementById('status').textContent,
    error: document.getElementById('status').classList.contains('status--error'),
  })), { status: '', error: false });
  await startOver();
});

test('scans (CCITT G4, JPEG 2000, JBIG2) and photos are drawn by the page workers inside the host', async () => {
  await inEditor(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`));
    return true;
  });
  await dropPdfs([['Guide.pdf', await makePdf([LETTER])], ['photo.pdf', await photoPdf()], ['scan g4.pdf', ccittScan()],
    ['scan jbig2.pdf', await jbig2Scan()], ['scan jpeg2000.pdf', await jpeg2000Scan()]]);
  await untilEditor(() => document.querySelectorAll('#grid .thumb').length === 5 && document.getElementById('busy').hidden, 300_000);
  assert.deepEqual(await names(), ['Guide p1', 'photo p1', 'scan g4 p1', 'scan jbig2 p1', 'scan jpeg2000 p1']);
  const ink = await inkOfPages(SCAN_INK);
  for (const [index, name] of ['scan g4', 'scan jbig2', 'scan jpeg2000'].entries()) {
    assert.ok(ink[index + 2] > 0.02, `${name} drawn (ink ${ink[index + 2].toFixed(3)})`);
  }
  const blank = await inkOfPages([0.6, 0.8, 0.95, 0.95]);
  assert.ok(blank.every((value) => value < 0.01), `white where the pages are empty: ${blank}`);
  // The photo's JPEG is decoded by the engine: its two halves keep their colours.
  const [red] = (await coloursOfPages(PHOTO_LEFT)).slice(1);
  const [blue] = (await coloursOfPages(PHOTO_RIGHT)).slice(1);
  assert.ok(red[0] > 170 && red[1] < 70 && red[2] < 70, `red half: ${red}`);
  assert.ok(blue[2] > 170 && blue[0] < 70 && blue[1] < 100, `blue half: ${blue}`);
  const result = await inEditor(() => ({
    status: document.getElementById('status').textContent,
    title: document.getElementById('title').value,
    violations: window.__violations,
    // PDF.js runs in the page workers only, never in the page itself.
    pageThreadPdfjs: 'pdfjsWorker' in globalThis,
  }));
  assert.deepEqual(result, { status: '', title: 'Guide', violations: [], pageThreadPdfjs: false });
  await startOver();
});

test('Cancel ends a PDF import in the middle of a page and adds nothing', async () => {
  await dropPdfs([['slow.pdf', await slowPdf()]]);
  await untilEditor(() => document.getElementById('busy-detail').textContent === 'slow.pdf · page 1 of 1');
  await inEditor(() => (document.getElementById('busy-cancel').click(), true));
  await untilEditor(() => document.getElementById('busy').hidden);
  assert.deepEqual(await inEditor(() => ({
    status: document.getElementById('welcome-status').textContent,
    welcome: !document.getElementById('welcome').hidden,
  })), { status: 'Import cancelled.', welcome: true });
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
