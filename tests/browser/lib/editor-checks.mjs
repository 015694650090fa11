// One table of editor checks that runs in Chromium (browser.editor-chromium)
// and in the real host with its WebKitGTK (gui.editor-host). Each check is
// one row of CHECKS: { name, run, notIn?, knownFaults? }. `notIn` maps an
// engine to why the row cannot run there (it shows as skipped, with that
// reason); `knownFaults` maps an engine to a fault seen there and not fixed
// yet (the row runs and reports as a to-do). `run({ editor, files, engine,
// t, todo })` gets a fresh editor, a folder of its own for the files it
// makes, the engine, and the row's test context and to-do (for subtests);
// `launch(args)` opens one more editor whose program was started with
// `args` on its command line (only the host has one). Visual outcomes are
// judged on pixels: the grid's pictures or the window's screenshot.
//
// A driver (lib/editor-chromium.mjs, ../../gui/lib/editor-host.mjs) starts
// once per run with { viewport } and gives { name, open({ args }), close(),
// startBookEngine }; startBookEngine starts the book checks' driver of the
// same engine, for opening made books. open() gives an editor page with:
//   evaluate(fn, arg)        run fn(arg) in the editor page, resolve its JSON value
//   click(selector)          a real click on the element's middle
//   press(key, modifiers)    a real key ('Delete', 'ArrowLeft', 'z' with ['Control'], …)
//   type(text)               real typing into the focused element
//   choose(trigger, paths)   run trigger(), which opens a file chooser, and choose paths in it
//   drop(paths)              drop files and folders from outside onto the window
//   save(trigger, path)      run trigger(), which saves a book, and save it to path; resolves
//                            with { shown, offered }: how the status names it, the name offered
//   requestClose()           ask the window to close, as its close button does
//   closedByItself()         resolves once the editor has closed its window
//   screenshot()             the window as decoded RGBA ({ width, height, data })
//   pageErrors()             uncaught errors of the page so far
//   inRenderers(fn)          run fn() in each PDF page renderer (a worker);
//                            only where the driver can reach workers
//   trouble()                (Chromium only: the host's build has no console to read) console
//                            errors of the page and its workers, and failed requests
//   close()
// The table wraps it (editorPage below) with what the rows share: waiting
// on a state, the page names, status and busy overlay, picking and dropping
// as a whole batch, creating and previewing a book.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  batchHasEnded, readBusy, readPageNames, readStatus, recordBusySteps, setControlValue, watchBatchEnd,
} from './editor-state.mjs';
import { gridPictureColours, inkOfColour } from './grid-pictures.mjs';
import { png } from './editor-page.mjs';
import {
  LETTER, PHOTO_LEFT, PHOTO_RIGHT, damagedPdf, encryptedPdf, makePdf, pagelessPdf, photoPdf, slowPdf,
} from './pdf-fixtures.mjs';
import { SCAN_INK, ccittScan, jbig2Scan, jpeg2000Scan } from './scan-fixtures.mjs';
import {
  DINGBAT_INK, FONT_INK, cidCmapPdf, cidIdentityPdf, standardFontPdf, standardFontsPdf, trueTypePdf, type3Pdf,
} from './font-fixtures.mjs';
import { bookPageSources } from './create-fixtures.mjs';
import { bookOpener } from './book-checks.mjs';
import { until } from './until.mjs';
import { EXTRAS_CHECKS } from './book-extras-checks.mjs';
import { MAIL_LINK, OUTLINE, WEB_LINK, extrasPdf } from '../../fixtures/pdf-extras.mjs';
import { buildBookDocument } from '../../../web/book/generator.js';
import { estimateSizeText, estimateTotal } from '../../../web/editor/rules.js';
import { BOOK_OPTIONS, initialStates } from '../../../web/editor/book-options.js';
import { bookOptions } from '../../../web/editor/book-assembly.js';

const ENGINES = ['chromium', 'host'];
// The host's main window opens at this size; Chromium shows the same.
const VIEWPORT = { width: 1100, height: 760 };
const WAIT_MS = 60_000;
const IMPORT_MS = 300_000;
// A corner of the page that every PDF fixture leaves empty.
const BLANK = [0.6, 0.8, 0.95, 0.95];
const DANGER_RGB = [239, 125, 125];
const INCOMPLETE = 'the image is incomplete; the file may have been cut off.';
const TOOL_SWITCHES = ['page-overview', 'go-to-page', 'full-screen'];

/** Wraps a driver's editor with the steps the rows share. */
function editorPage(driver) {
  const clickOn = (trigger) => (typeof trigger === 'string' ? () => driver.click(trigger) : trigger);
  const e = {
    ...driver,
    waitFor: (fn, arg, what, timeout = WAIT_MS) => until(() => driver.evaluate(fn, arg), what, { timeout }),
    pages: () => driver.evaluate(readPageNames),
    async status() {
      const { text, kind, shown } = await driver.evaluate(readStatus);
      return { text, kind, shown };
    },
    /** What the status line offers besides its message: the files it lists and its button's label. */
    async statusOffer() {
      const { items, action } = await driver.evaluate(readStatus);
      return { items, action };
    },
    busy: () => driver.evaluate(readBusy),
    title: () => driver.evaluate(() => document.getElementById('title').value),
    view: () => driver.evaluate(() => (document.getElementById('welcome').hidden ? 'editor' : 'welcome')),
    recordBusy: () => driver.evaluate(recordBusySteps),
    busySteps: () => driver.evaluate(() => window.__busySteps),
    /** Runs `action`, which starts a batch, and waits for the batch to end. */
    async importing(action) {
      await driver.evaluate(watchBatchEnd);
      await action();
      await e.waitFor(batchHasEnded, null, 'the batch to end', IMPORT_MS);
    },
    /** Chooses `paths` with a picker (`trigger`: a selector to click, or a function) as one batch. */
    pick: (trigger, paths) => e.importing(() => driver.choose(clickOn(trigger), paths)),
    /** Chooses `paths` with whichever of "Choose Files" and "Add Pages" is on screen. */
    add: async (paths) => e.pick((await e.view()) === 'welcome' ? '#pick-files' : '#add-more', paths),
    dropFiles: (paths) => e.importing(() => driver.drop(paths)),
    /** Sets a switch or the title as the user would, so the editor's own handlers run. */
    setControl: (id, value) => driver.evaluate(setControlValue, [id, value]),
    /** The darkness of each grid picture inside `box` (fractions of the picture): 0 white, 1 black. */
    inkOfPages: async (box) => (await driver.evaluate(gridPictureColours, box)).map(inkOfColour),
    coloursOfPages: (box) => driver.evaluate(gridPictureColours, box),
    /**
     * "Create Flipbook" (or `trigger`) saved to `path`; once the run has
     * ended, resolves with the status line, how it names the book, the name
     * offered and the book's text.
     */
    async create(path, trigger = '#generate') {
      await driver.evaluate(() => {
        for (const id of ['status', 'welcome-status']) document.getElementById(id).textContent = '';
        return true;
      });
      const { shown, offered } = await driver.save(clickOn(trigger), path);
      await e.waitFor(() => !document.getElementById('generate').disabled && document.getElementById('status').textContent !== '',
        null, 'the book to be saved');
      return { name: shown, offered, status: await e.status(), html: readFileSync(path, 'utf8') };
    },
    /** Opens the preview (`trigger`: a selector or a function) and waits for its book to load. */
    async preview(trigger = '#preview') {
      await driver.evaluate(() => {
        window.__previewLoaded = false;
        document.getElementById('preview-frame').addEventListener('load', () => { window.__previewLoaded = true; }, { once: true });
        return true;
      });
      await clickOn(trigger)();
      await e.waitFor(() => !document.getElementById('preview-layer').hidden && window.__previewLoaded, null, 'the preview to load');
    },
    /** Waits until the window shows `rgb` over at least `share` of its pixels. */
    async shows(rgb, share, what) {
      let seen = 0;
      await until(async () => {
        const shot = await driver.screenshot();
        seen = colourShare(shot, rgb, { left: 0, top: 0, width: shot.width, height: shot.height });
        return seen >= share;
      }, what, { timeout: WAIT_MS }).catch((error) => {
        throw new Error(`${error.message}: ${(seen * 100).toFixed(2)} % of the pixels, not ${(share * 100).toFixed(2)} %`);
      });
    },
  };
  return e;
}

/** Share of the pixels inside `box` within `near` (40) of `rgb` on every channel. */
function colourShare(shot, rgb, box, near = 40) {
  let hits = 0;
  let all = 0;
  for (let y = Math.max(0, Math.floor(box.top)); y < Math.min(shot.height, box.top + box.height); y++) {
    for (let x = Math.max(0, Math.floor(box.left)); x < Math.min(shot.width, box.left + box.width); x++) {
      const i = (y * shot.width + x) * 4;
      all += 1;
      if (rgb.every((v, c) => Math.abs(shot.data[i + c] - v) <= near)) hits += 1;
    }
  }
  return hits / Math.max(1, all);
}

/** A folder of the row's own for the files it hands the editor. */
function filesFolder(root) {
  const dir = mkdtempSync(join(root, 'row-'));
  return {
    dir,
    /** Writes `bytes` (or a promise of them) at `name` inside the folder; resolves with its path. */
    async put(name, bytes) {
      const path = join(dir, name);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, await bytes);
      return path;
    },
  };
}

const text = (words = 'not an image') => Buffer.from(words);
const jpeg = (width, height, fill = 'plasma:fractal') =>
  execFileSync('convert', ['-size', `${width}x${height}`, fill, 'jpg:-'], { maxBuffer: 64 << 20 });

/** The size, [width, height], of a JPEG data URL, read from its frame header. */
function jpegSize(dataUrl) {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  for (let i = 2; i < bytes.length;) {
    const marker = bytes[i + 1];
    if (marker >= 0xc0 && marker <= 0xc3) return [bytes.readUInt16BE(i + 7), bytes.readUInt16BE(i + 5)];
    i += 2 + bytes.readUInt16BE(i + 2);
  }
  throw new Error('no JPEG frame header');
}
const letters = (list) => list.map((name) => name[0]).join('');

/** A book of PNG pages named `names`, made by the generator as "Create Flipbook" would with `states`. */
function savedBook(names, title = 'Atlas', states = initialStates()) {
  const pages = names.map((name, i) => {
    const src = `data:image/png;base64,${png(30 + i, 40).toString('base64')}`;
    return { id: i + 1, name, src, width: 30 + i, height: 40, extras: null };
  });
  return buildBookDocument(bookOptions({ pages, sources: pages.map((page) => page.src), title, states }));
}

// The books opened again: made with a new editor's options, with each
// option turned the other way alone, and with every option on. Each is
// opened another way.
const REOPENED = [
  ['a new editor\'s options', initialStates()],
  ...BOOK_OPTIONS.map(({ id }) => [`${id} ${initialStates()[id] ? 'off' : 'on'}`, { ...initialStates(), [id]: !initialStates()[id] }]),
  ['every option on', Object.fromEntries(BOOK_OPTIONS.map(({ id }) => [id, true]))],
];
const OPENERS = [
  ['"Choose Files"', (editor, path) => editor.pick('#pick-files', [path])],
  ['Ctrl+O', (editor, path) => editor.pick(() => editor.press('o', ['Control']), [path])],
  ['a drop', (editor, path) => editor.dropFiles([path])],
];
const switchStates = (editor) => editor.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).checked])),
  BOOK_OPTIONS.map(({ id }) => id));

/** In the editor: once every PDF renderer has started, how many there are, and the cores the engine reports. */
function renderersStarted() {
  const marks = performance.getEntriesByName('pdf-renderer:ready');
  const renderers = marks[0]?.detail.renderers;
  return marks.length > 0 && marks.length >= renderers && { marks: marks.length, renderers, cores: navigator.hardwareConcurrency };
}

/** In the editor page: records what its content security policy refuses into window.__violations. */
function watchPolicy() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  return true;
}

const ACCENT_SOFT = [30, 28, 53];
const FOCUS_RING = [244, 244, 247];

/**
 * How the thumbnails at the 1-based `places` look on the screen: `fill`,
 * the share of the strip above the picture in the selection's tint, and
 * `ring`, the share of a 4 px band outside the thumbnail in the focus ring's colour.
 */
async function thumbLook(editor, places) {
  const boxes = await editor.evaluate((list) => list.map((place) => {
    const r = document.querySelector(`#grid .thumb:nth-child(${place})`).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }), places);
  const shot = await editor.screenshot();
  return boxes.map((box) => {
    const strip = { left: box.left + 20, top: box.top + 3, width: box.width - 40, height: 9 };
    const band = [
      { left: box.left - 5, top: box.top - 5, width: box.width + 10, height: 4 },
      { left: box.left - 5, top: box.top + box.height + 1, width: box.width + 10, height: 4 },
    ];
    const ring = band.reduce((sum, part) => sum + colourShare(shot, FOCUS_RING, part), 0) / band.length;
    return { fill: colourShare(shot, ACCENT_SOFT, strip, 8), ring };
  });
}

/** Asserts the status line: text, kind and shown, and that its words are on the screen in the danger colour. */
async function assertErrorShown(editor, text, what) {
  assert.deepEqual(await editor.status(), { text, kind: 'error', shown: true }, what);
  const { box } = await editor.evaluate(readStatus);
  const seen = colourShare(await editor.screenshot(), DANGER_RGB, box);
  assert.ok(seen > 0.02, `${what}: the message is on the screen (${(seen * 100).toFixed(1)} % of its box in the danger colour)`);
}

const CHECKS = [
  {
    name: 'images chosen with "Choose Files" come in name order, numbers as numbers, kept byte for byte, with no title',
    async run({ editor, files }) {
      const paths = [
        await files.put('page10.png', png(10, 11)), await files.put('Page1.png', png(20, 21)), await files.put('page2.png', png(30, 31)),
      ];
      await editor.recordBusy();
      await editor.pick('#pick-files', paths);
      assert.deepEqual(await editor.pages(), ['Page1.png', 'page2.png', 'page10.png']);
      assert.deepEqual(await editor.busySteps(), ['Importing images…|3 images', 'hidden']);
      assert.equal(await editor.title(), '', 'single images suggest no title');
      const { html } = await editor.create(join(files.dir, 'book.html'));
      assert.deepEqual(bookPageSources(html), [png(20, 21), png(30, 31), png(10, 11)].map((bytes) => `data:image/png;base64,${bytes.toString('base64')}`));
      assert.match(html, /data-ratio="0\.952381"/, 'measured: the first page is 20 × 21');
    },
  },
  {
    name: '"Add Folder" takes the folder with its subfolders, in path order, titled after the folder',
    async run({ editor, files }) {
      await files.put('Holiday/beach 10.png', png(20, 30));
      await files.put('Holiday/beach 9.png', png(20, 30));
      await files.put('Holiday/evening/Beach 1.png', png(20, 30));
      await files.put('Holiday/notes.txt', text());
      await editor.pick('#pick-folder', [join(files.dir, 'Holiday')]);
      assert.deepEqual(await editor.pages(), ['beach 9.png', 'beach 10.png', 'Beach 1.png']);
      assert.equal(await editor.title(), 'Holiday');
      assert.deepEqual(await editor.status(), { text: 'Skipped 1 file that were not PNG, JPG or PDF.', kind: 'plain', shown: true });
    },
  },
  {
    name: 'files that are not PNG, JPEG or PDF are skipped and counted',
    async run({ editor, files }) {
      const bytes = { png: png(10, 10), txt: text(), gif: Buffer.from('GIF89a'), webp: Buffer.from('RIFF') };
      const cases = [
        // the batch, the page count after it, the status
        [['1.png', '2.png', '3.png', 'a.txt', 'b.txt'], 3, { text: 'Skipped 2 files that were not PNG, JPG or PDF.', kind: 'plain', shown: true }],
        [['4.png', 'anim.gif'], 4, { text: 'Skipped 1 file that were not PNG, JPG or PDF.', kind: 'plain', shown: true }],
        [['5.png'], 5, { text: '', kind: 'plain', shown: false }],
        [['c.txt', 'x.webp'], 5, { text: 'Only PNG, JPG or PDF files can be used.', kind: 'error', shown: true }],
      ];
      for (const [names, count, status] of cases) {
        const paths = [];
        for (const name of names) paths.push(await files.put(name, bytes[name.split('.').pop()]));
        await editor.add(paths);
        assert.equal((await editor.pages()).length, count, names.join(' '));
        assert.deepEqual(await editor.status(), status, names.join(' '));
      }
    },
  },
  {
    name: 'the first batch\'s first PDF names the book; a typed title, or a later batch, is never replaced',
    async run({ editor, files }) {
      const report = await files.put('Annual Report.PDF', makePdf([LETTER]));
      const image = await files.put('z.png', png(10, 10));
      await editor.pick('#pick-files', [image, report]);
      assert.equal(await editor.title(), 'Annual Report');
      await editor.setControl('title', '');
      await editor.pick('#add-more', [await files.put('Later.pdf', makePdf([LETTER]))]);
      assert.equal(await editor.title(), '', 'only the first batch suggests a title');
      // White space alone counts as a typed title; the field is filled
      // directly while the book is empty (it sits in the hidden editor view).
      await editor.click('#reset');
      for (const typed of ['My own', '  ']) {
        await editor.setControl('title', typed);
        await editor.pick('#pick-folder', [files.dir]);
        assert.equal(await editor.title(), typed);
        await editor.click('#reset');
      }
    },
  },
  {
    name: 'files and a folder dropped from outside land as one batch, the folder walked, with no title; later drops go to the end',
    async run({ editor, files }) {
      const paths = [await files.put('b.png', png(10, 10)), await files.put('a.png', png(10, 10)), await files.put('x.txt', text())];
      await files.put('Trip/p10.png', png(10, 10));
      await files.put('Trip/day1/p2.png', png(10, 10));
      await files.put('Trip/day1/deeper/P1.png', png(10, 10));
      await files.put('Trip/p3.png', png(10, 10));
      await editor.dropFiles([...paths, join(files.dir, 'Trip')]);
      assert.deepEqual(await editor.pages(), ['a.png', 'b.png', 'P1.png', 'p2.png', 'p3.png', 'p10.png']);
      assert.deepEqual(await editor.status(), { text: 'Skipped 1 file that were not PNG, JPG or PDF.', kind: 'plain', shown: true });
      assert.equal(await editor.title(), '', 'a drop suggests no title');
      await editor.dropFiles([await files.put('0.png', png(10, 10))]);
      assert.equal((await editor.pages()).at(-1), '0.png');
    },
  },
  {
    name: 'chapters kept in folders stay in order, folder by folder, whether the folder is chosen or dropped',
    async run({ editor, files }) {
      // Each page a grey of its own, to tell pages of one name apart: the shade is its place in the book.
      const pages = ['book/ch2/p1.png', 'book/ch1/p1.png', 'book/ch10/p1.png', 'book/ch1/p2.png', 'book/ch2/p2.png', 'book/Ch1 notes.png'];
      const place = [4, 1, 6, 2, 5, 3];
      for (const [n, path] of pages.entries()) await files.put(path, png(30, 40, [place[n] * 36, place[n] * 36, place[n] * 36, 255]));
      const shades = async () => (await editor.coloursOfPages([0.1, 0.1, 0.9, 0.9])).map(([grey]) => Math.round(grey / 36));
      const book = join(files.dir, 'book');
      await editor.pick('#pick-folder', [book]);
      assert.deepEqual(await shades(), [1, 2, 3, 4, 5, 6], 'ch1/p1, ch1/p2, "Ch1 notes", ch2/p1, ch2/p2, ch10/p1');
      assert.equal(await editor.title(), 'book');
      await editor.click('#reset');
      await editor.dropFiles([book]);
      assert.deepEqual(await shades(), [1, 2, 3, 4, 5, 6], 'the same order dropped');
      assert.equal(await editor.title(), '', 'a drop names nothing');
    },
  },
  {
    name: 'a batch gives its PDFs first, in name order, then its images, after the pages already there',
    async run({ editor, files }) {
      await editor.pick('#pick-files', [await files.put('first.png', png(10, 10))]);
      const batch = [
        await files.put('b.jpg', jpeg(16, 12)), await files.put('ch10.pdf', makePdf([LETTER])),
        await files.put('Ch2.pdf', makePdf([LETTER, LETTER])), await files.put('ch1.pdf', makePdf([LETTER])),
        await files.put('c.png', png(10, 10)),
      ];
      await editor.pick('#add-more', batch);
      assert.deepEqual(await editor.pages(), ['first.png', 'ch1 p1', 'Ch2 p1', 'Ch2 p2', 'ch10 p1', 'b.jpg', 'c.png']);
      // The same file chosen again is a new selection and a new page.
      await editor.pick('#add-more', [batch[4]]);
      await editor.pick('#add-more', [batch[4]]);
      assert.deepEqual((await editor.pages()).slice(-3), ['c.png', 'c.png', 'c.png']);
    },
  },
  {
    name: 'photos and scans (CCITT G4, JPEG 2000, JBIG2) are drawn by the page workers, under the app\'s policy',
    async run({ editor, files }) {
      await editor.evaluate(watchPolicy);
      await editor.pick('#pick-files', [
        await files.put('photo.pdf', photoPdf()), await files.put('scan g4.pdf', ccittScan()),
        await files.put('scan jbig2.pdf', jbig2Scan()), await files.put('scan jpeg2000.pdf', jpeg2000Scan()),
      ]);
      assert.deepEqual(await editor.pages(), ['photo p1', 'scan g4 p1', 'scan jbig2 p1', 'scan jpeg2000 p1']);
      const ink = await editor.inkOfPages(SCAN_INK);
      for (const [index, name] of ['scan g4', 'scan jbig2', 'scan jpeg2000'].entries()) {
        assert.ok(ink[index + 1] > 0.02, `${name} drawn (ink ${ink[index + 1].toFixed(3)})`);
      }
      const blank = await editor.inkOfPages(BLANK);
      assert.ok(blank.every((value) => value < 0.01), `white where the pages are empty: ${blank}`);
      // The photo's JPEG keeps the colours of its two halves.
      const [red] = await editor.coloursOfPages(PHOTO_LEFT);
      const [blue] = await editor.coloursOfPages(PHOTO_RIGHT);
      assert.ok(red[0] > 170 && red[1] < 70 && red[2] < 70, `red half: ${red}`);
      assert.ok(blue[2] > 170 && blue[0] < 70 && blue[1] < 100, `blue half: ${blue}`);
      assert.deepEqual(await editor.evaluate(() => ({
        violations: window.__violations,
        // PDF.js runs in the page workers only, never in the page itself.
        pageThreadPdfjs: 'pdfjsWorker' in globalThis,
      })), { violations: [], pageThreadPdfjs: false });
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false });
      if (editor.trouble) assert.deepEqual(editor.trouble(), []);
    },
  },
  {
    name: 'text in CID (CMap and Identity), TrueType, Type3 and standard fonts is drawn, with no warning',
    async run({ editor, files }) {
      const cases = [
        ['font cid cmap.pdf', cidCmapPdf()], ['font cid identity.pdf', cidIdentityPdf()], ['font standard.pdf', standardFontPdf()],
        ['font truetype.pdf', trueTypePdf()], ['font type3.pdf', type3Pdf()],
      ];
      const paths = [];
      for (const [name, bytes] of cases) paths.push(await files.put(name, bytes));
      await editor.evaluate(watchPolicy);
      await editor.pick('#pick-files', paths);
      assert.deepEqual(await editor.pages(), cases.map(([name]) => `${name.slice(0, -4)} p1`));
      assert.deepEqual(await editor.evaluate(() => window.__violations), []);
      const ink = await editor.inkOfPages(FONT_INK);
      const blank = await editor.inkOfPages(BLANK);
      cases.forEach(([name], index) => {
        assert.ok(ink[index] > 0.02, `${name}: drawn (ink ${ink[index].toFixed(3)})`);
        assert.ok(blank[index] < 0.01, `${name}: nothing where the page is empty`);
      });
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false });
      if (editor.trouble) assert.deepEqual(editor.trouble(), []);
    },
  },
  {
    name: 'Courier-Bold and ZapfDingbats left out of a PDF are drawn, in text, as office suites write them and in a form, with no warning',
    async run({ editor, files }) {
      await editor.pick('#pick-pdf', [await files.put('Form letter.pdf', standardFontsPdf())]);
      assert.deepEqual(await editor.pages(), ['Form letter p1', 'Form letter p2', 'Form letter p3']);
      const [courier, dingbats, blank] = [await editor.inkOfPages(FONT_INK), await editor.inkOfPages(DINGBAT_INK), await editor.inkOfPages(BLANK)];
      for (let page = 0; page < 3; page += 1) {
        assert.ok(courier[page] > 0.02, `p${page + 1}: Courier-Bold drawn (ink ${courier[page].toFixed(3)})`);
        // The form's check marks are thin.
        assert.ok(dingbats[page] > 0.004, `p${page + 1}: ZapfDingbats drawn (ink ${dingbats[page].toFixed(3)})`);
        assert.ok(blank[page] < 0.01, `p${page + 1}: nothing where the page is empty`);
      }
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false });
    },
  },
  {
    name: 'the engine has every feature the editor needs, and the PDF renderers start before any import, one per core but one',
    async run({ editor }) {
      const ready = await editor.waitFor(renderersStarted, null, 'the PDF renderers to start');
      // WebKit reports 4 cores on any machine with fewer than 8.
      assert.equal(ready.renderers, Math.max(1, Math.min(4, ready.cores - 1)), `${ready.cores} cores`);
      assert.equal(ready.marks, ready.renderers);
      assert.deepEqual(await editor.evaluate(() => ({
        hidden: document.getElementById('engine-notice').hidden,
        text: document.getElementById('engine-notice-text').textContent,
      })), { hidden: true, text: '' });
    },
  },
  {
    name: 'pages whose text cannot be read keep their links and contents, and a message names each of them',
    notIn: {
      host: 'the test host cannot reach into the PDF renderers (workers) to take away their stream iteration, as WebKitGTK 2.50 lacked it',
    },
    async run({ editor, files }) {
      await editor.waitFor(renderersStarted, null, 'the PDF renderers to start');
      // What WebKitGTK 2.50 lacks, taken away from every renderer: PDF.js cannot read any page's text then.
      await editor.inRenderers(() => {
        delete ReadableStream.prototype.values;
        delete ReadableStream.prototype[Symbol.asyncIterator];
      });
      await editor.pick('#pick-pdf', [await files.put('Field guide.pdf', extrasPdf())]);
      await assertErrorShown(editor,
        'The text of 4 pages could not be kept: Field guide.pdf p1, Field guide.pdf p2, Field guide.pdf p3 and Field guide.pdf p4.',
        'the pages whose text was lost');
      await editor.setControl('pdf-extras', true);
      const { html } = await editor.create(join(files.dir, 'guide.html'));
      assert.deepEqual([...html.matchAll(/<a class="page__link" href="([^"]*)"/g)].map((match) => match[1]),
        [WEB_LINK, '#page=2', '#page=back', MAIL_LINK], 'the links are kept');
      assert.equal((html.match(/class="contents__entry"/g) ?? []).length, OUTLINE.length, 'the contents are kept');
      assert.doesNotMatch(html, /id="book-text"/, 'no text');
    },
  },
  {
    name: 'a damaged, empty or cut-off file keeps its batch out, named with a plain reason, and the others are offered',
    async run({ editor, files }) {
      const good = png(40, 40);
      const photo = jpeg(120, 90);
      const cases = [
        ['broken.pdf', damagedPdf(), 'is not a PDF the importer can read'],
        ['fake.pdf', text('just some text'), 'is not a PDF the importer can read'],
        ['empty.pdf', pagelessPdf(), 'has no pages'],
        ['nothing.pdf', Buffer.alloc(0), 'is empty'],
        ['empty.png', Buffer.alloc(0), 'is empty'],
        ['letter.png', text('Dear reader, this is text.'), 'is not a PNG or JPEG image'],
        ['header.png', good.subarray(0, 40), 'is not a complete PNG'],
        // Engines show these two as far as they go, the rest blank.
        ['no end.png', good.subarray(0, good.length - 12), 'is not a complete PNG'],
        ['cut.jpg', photo.subarray(0, Math.floor(photo.length * 0.6)), 'is not a complete JPEG'],
      ];
      const before = [await files.put('a good.pdf', makePdf([LETTER])), await files.put('a.png', png(20, 20))];
      for (const [name, bytes, reason] of cases) {
        await editor.pick('#pick-files', [...before, await files.put(name, bytes)]);
        assert.equal(await editor.view(), 'welcome', `${name}: nothing added`);
        assert.equal(await editor.title(), '', `${name}: no title from a failed batch`);
        assert.equal((await editor.busy()).shown, false);
        await assertErrorShown(editor, `Nothing was imported: ${name} ${reason}.`, name);
        assert.deepEqual(await editor.statusOffer(), { items: [], action: 'Import the others' }, name);
      }
      await editor.pick('#pick-files', [await files.put('alone.png', Buffer.alloc(0))]);
      await assertErrorShown(editor, 'Could not import: alone.png is empty.', 'a batch of one bad file');
      assert.deepEqual(await editor.statusOffer(), { items: [], action: null }, 'with nothing else to offer');
      await editor.pick('#pick-files', [await files.put('notes.txt', text())]);
      await assertErrorShown(editor, 'Only PNG, JPG or PDF files can be used.', 'only unusable files');

      // In the editor view the book stays as it was, and "Import the others" adds the rest.
      await editor.pick('#pick-files', [await files.put('keep.png', good)]);
      await editor.pick('#add-more', [before[1], await files.put('cut again.jpg', photo.subarray(0, 200))]);
      assert.deepEqual(await editor.pages(), ['keep.png']);
      await assertErrorShown(editor, 'Nothing was imported: cut again.jpg is not a complete JPEG.', 'in the editor view');
      await editor.importing(() => editor.click('#status .status__action'));
      assert.deepEqual(await editor.pages(), ['keep.png', 'a.png']);
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false }, 'the message has gone with the import');
    },
  },
  {
    name: 'a folder with several unusable files names each by its path, and "Import the others" brings the rest in order',
    async run({ editor, files }) {
      const photo = jpeg(120, 90);
      const good = ['01.png', '02.png', 'part 2/03.png', 'part 2/04.png', '10.jpg'];
      for (const [n, name] of good.entries()) await files.put(`scans/${name}`, name.endsWith('.jpg') ? jpeg(30 + n, 40) : png(30 + n, 40));
      await files.put('scans/part 2/blank.png', Buffer.alloc(0));
      await files.put('scans/cut.jpg', photo.subarray(0, 300));
      await files.put('scans/notes.pdf', text('not a PDF at all'));
      await files.put('scans/readme.txt', text());
      await editor.pick('#pick-folder', [join(files.dir, 'scans')]);
      assert.equal(await editor.view(), 'welcome', 'nothing added');
      await assertErrorShown(editor, 'Nothing was imported: 3 files cannot be used.', 'the folder');
      assert.deepEqual(await editor.statusOffer(), {
        items: ['scans/cut.jpg is not a complete JPEG', 'scans/notes.pdf is not a PDF the importer can read', 'scans/part 2/blank.png is empty'],
        action: 'Import the others',
      });
      await editor.importing(() => editor.click('#welcome-status .status__action'));
      assert.deepEqual(await editor.pages(), ['01.png', '02.png', '10.jpg', '03.png', '04.png']);
      assert.equal(await editor.title(), 'scans', 'the chosen folder still names the book');
      assert.deepEqual(await editor.status(), { text: 'Skipped 1 file that were not PNG, JPG or PDF.', kind: 'plain', shown: true });
    },
  },
  {
    name: 'a protected PDF asks for its password until it opens; Cancel there fails the batch',
    async run({ editor, files }) {
      const locked = await files.put('locked.pdf', encryptedPdf());
      const prompt = () => editor.waitFor(() => document.getElementById('password').open, null, 'the password prompt');
      const closed = () => editor.waitFor(() => !document.getElementById('password').open, null, 'the prompt to close');
      await editor.importing(async () => {
        await editor.choose(() => editor.click('#pick-files'), [locked]);
        await prompt();
        assert.equal(await editor.evaluate(() => document.getElementById('password-text').textContent),
          '“locked.pdf” is protected. Enter its password to import it.');
        await editor.type('not it');
        await editor.press('Enter');
        await editor.waitFor(() => document.getElementById('password-error').textContent !== '', null, 'the wrong password to be told');
        assert.deepEqual(await editor.evaluate(() => [
          document.getElementById('password-error').textContent, document.getElementById('password-input').value,
        ]), ['That password did not open it. Try again.', ''], 'the wrong password is cleared');
        await editor.type('reader-secret');
        await editor.press('Enter');
        await closed();
      });
      assert.deepEqual(await editor.pages(), ['locked p1']);
      assert.equal(await editor.title(), 'locked');

      await editor.importing(async () => {
        await editor.choose(() => editor.click('#add-more'), [locked, await files.put('z.png', png(10, 10))]);
        await prompt();
        await editor.click('#password-cancel');
        await closed();
      });
      assert.deepEqual(await editor.pages(), ['locked p1']);
      assert.deepEqual(await editor.status(),
        { text: 'Nothing was imported: locked.pdf is protected, and no password was given.', kind: 'error', shown: true });
      assert.deepEqual(await editor.statusOffer(), { items: [], action: 'Import the others' });
    },
  },
  {
    name: 'Cancel ends an import in the middle of a page, adds nothing of the batch, and the next batch runs',
    async run({ editor, files }) {
      await editor.importing(async () => {
        await editor.choose(() => editor.click('#pick-files'), [
          await files.put('a quick.pdf', makePdf([LETTER])), await files.put('slow.pdf', slowPdf()), await files.put('z.png', png(10, 10)),
        ]);
        // The overlay keeps its last words while hidden: it must show them again.
        await editor.waitFor(() => !document.getElementById('busy').hidden
          && document.getElementById('busy-detail').textContent === 'slow.pdf · page 1 of 1', null, 'the slow page');
        await editor.click('#busy-cancel');
      });
      assert.deepEqual(await editor.status(), { text: 'Import cancelled.', kind: 'plain', shown: true });
      assert.equal(await editor.view(), 'welcome', 'nothing added');
      assert.equal(await editor.title(), '');
      await editor.pick('#pick-files', [await files.put('next.pdf', makePdf([LETTER]))]);
      assert.deepEqual(await editor.pages(), ['next p1']);
    },
  },
  {
    name: 'every change to the page list can be undone and redone by keys, Start Over included',
    async run({ editor, files }) {
      await editor.pick('#pick-files', await Promise.all(['A', 'B', 'C'].map((letter) => files.put(`${letter}.png`, png(30, 40)))));
      const order = async () => letters(await editor.pages());
      const unfocus = () => editor.evaluate(() => (document.activeElement.blur(), true));
      await editor.setControl('title', 'Summer');
      await editor.click('#grid .thumb:nth-child(2) .thumb__remove');
      assert.equal(await order(), 'AC');
      await unfocus();
      await editor.press('z', ['Control']);
      assert.equal(await order(), 'ABC', 'remove undone');
      await editor.press('z', ['Control', 'Shift']);
      assert.equal(await order(), 'AC', 'remove redone');
      await editor.press('y', ['Control']);
      assert.equal(await order(), 'AC', 'nothing more to redo');
      await editor.press('z', ['Control']);

      await editor.setControl('cover', '2');
      assert.equal(await order(), 'CAB');
      await unfocus();
      await editor.press('z', ['Control']);
      assert.equal(await order(), 'ABC', 'cover undone');

      await editor.click('#reset');
      assert.equal(await editor.view(), 'welcome');
      await editor.press('z', ['Control']);
      assert.equal(await order(), 'ABC', 'Start Over undone');
      assert.equal(await editor.title(), 'Summer', 'with its title');
      await editor.press('z', ['Control']);
      assert.equal(await editor.view(), 'welcome', 'the import was one step');
      await editor.press('z', ['Control', 'Shift']);
      assert.equal(await order(), 'ABC', 'the import redone');
    },
  },
  {
    name: 'in the title field, undo and redo are the field\'s own and leave the pages alone',
    async run({ editor, files }) {
      await editor.pick('#pick-files', await Promise.all(['A', 'B'].map((letter) => files.put(`${letter}.png`, png(30, 40)))));
      await editor.click('#grid .thumb:nth-child(2) .thumb__remove');
      await editor.setControl('title', 'Summer');
      await editor.click('#title');
      await editor.press('End');
      await editor.type('!');
      await editor.press('z', ['Control']);
      assert.equal(await editor.title(), 'Summer');
      assert.deepEqual(await editor.pages(), ['A.png'], 'the removed page stays removed');
      await editor.press('z', ['Control', 'Shift']);
      assert.equal(await editor.title(), 'Summer!');
    },
  },
  {
    name: 'pages are focused, selected, moved and removed from the keyboard, and the shortcuts work',
    async run({ editor, files }) {
      await editor.pick('#pick-files', await Promise.all(['A', 'B', 'C', 'D'].map((letter) => files.put(`${letter}.png`, png(30, 40)))));
      const order = async () => letters(await editor.pages());
      const focused = () => editor.evaluate(() => document.activeElement?.closest?.('.thumb')?.title?.[0] ?? '');
      const selected = async () => letters(await editor.evaluate(() => [...document.querySelectorAll('#grid .thumb.is-selected')].map((t) => t.title)));
      assert.equal(await focused(), 'A', 'an import puts the focus on its first page');
      await editor.press('ArrowRight');
      await editor.press('Enter');
      assert.equal(await selected(), 'B', 'Enter selects');
      await editor.press('ArrowRight');
      await editor.press(' ');
      assert.equal(await selected(), 'C', 'Space selects');
      await editor.press('ArrowLeft', ['Alt']);
      assert.equal(await order(), 'ACBD', 'Alt+Left moves the page');
      assert.equal(await focused(), 'C', 'and the focus goes with it');
      await editor.press('ArrowRight', ['Alt']);
      await editor.press('ArrowRight', ['Alt']);
      assert.equal(await order(), 'ABDC');
      await editor.press('ArrowLeft');
      assert.equal(await focused(), 'D', 'arrows move the focus');
      await editor.press('Delete');
      assert.equal(await order(), 'ABD', 'Delete removes the selected page');
      assert.equal(await focused(), 'D', 'the page selected in its place has the focus');
      await editor.press('Backspace');
      assert.equal(await order(), 'AB', 'so does Backspace');

      // Ctrl+O chooses files, Ctrl+P previews, Ctrl+S creates; the buttons say so.
      assert.deepEqual(await editor.evaluate(() => Object.fromEntries(['pick-files', 'add-more', 'preview', 'generate']
        .map((id) => [id, document.getElementById(id).title]))), {
        'pick-files': 'Choose Files (Ctrl+O)', 'add-more': 'Add Pages (Ctrl+O)',
        preview: 'Preview (Ctrl+P)', generate: 'Create Flipbook (Ctrl+S)',
      });
      await editor.pick(() => editor.press('o', ['Control']), [await files.put('E.png', png(30, 40))]);
      assert.equal(await order(), 'ABE');
      await editor.preview(() => editor.press('p', ['Control']));
      await editor.click('#preview-close');
      await editor.waitFor(() => document.getElementById('preview-layer').hidden, null, 'the preview to close');
      const { name, offered, status } = await editor.create(join(files.dir, 'keys.html'), () => editor.press('s', ['Control']));
      assert.equal(offered, 'flipbook.html');
      assert.equal(status.kind, 'ok');
      assert.ok(status.text.startsWith(`Saved ${name} (`), status.text);
    },
  },
  {
    name: '"Keep links and text from PDFs" makes a book with working web links, page links, contents and findable text',
    async run({ editor, files, engine, t, todo }) {
      await editor.pick('#pick-pdf', [await files.put('field-guide.pdf', extrasPdf())]);
      assert.deepEqual(await editor.pages(), ['field-guide p1', 'field-guide p2', 'field-guide p3', 'field-guide p4']);
      await editor.setControl('pdf-extras', true);
      const path = join(files.dir, 'field-guide.html');
      const { status } = await editor.create(path);
      assert.equal(status.kind, 'ok', status.text);
      assert.deepEqual(await editor.pageErrors(), []);
      await editor.close();

      // The book the editor made, opened as a reader opens it, checked as
      // the book checks check the same book made in Chromium.
      const books = await engine.startBookEngine();
      const opener = bookOpener(books, { pdf: pathToFileURL(path).href });
      try {
        for (const check of EXTRAS_CHECKS.filter((row) => row.books?.includes('pdf'))) {
          await t.test(check.name, { todo }, async () => {
            try {
              await check.run({ open: opener.open, book: 'pdf', kind: 'mouse', skip: () => {} });
            } finally {
              await opener.closeAll();
            }
          });
        }
      } finally {
        await books.close();
      }
    },
  },
  {
    name: 'a saved book opens again with its pages, cover, title and options, and saves to the very same bytes, for every option',
    async run({ editor, files, t }) {
      await editor.pick('#pick-files', [
        await files.put('1 cover.png', png(300, 400, [214, 40, 40, 255])),
        await files.put('2 wide.jpg', jpeg(2400, 1600, 'gradient:#3060c0-#c0a040')),
        await files.put('3 guide.pdf', extrasPdf()),
      ]);
      await editor.setControl('cover', '4');
      for (const [index, [name, states]] of REOPENED.entries()) {
        const [how, open] = OPENERS[index % OPENERS.length];
        await t.test(`${name}, opened by ${how}`, async () => {
          // The first book is untitled: it says "Flipbook", and the field comes back empty.
          const title = index === 0 ? '' : 'Round <Trip> & "Back"';
          await editor.setControl('title', title);
          for (const [id, on] of Object.entries(states)) await editor.setControl(id, on);
          const names = await editor.pages();
          const saved = join(files.dir, `${index} saved.html`);
          assert.equal((await editor.create(saved)).status.kind, 'ok');

          await editor.click('#reset');
          for (const [id, on] of Object.entries(states)) await editor.setControl(id, !on);
          await open(editor, saved);
          assert.deepEqual(await editor.pages(), names);
          assert.equal(await editor.title(), title);
          assert.deepEqual(await switchStates(editor), states);
          const toolIds = await editor.evaluate(() => [...document.querySelectorAll('#reader-tools .switch__input')].map((input) => input.id));
          const toolsOn = toolIds.filter((id) => states[id]).length;
          assert.equal(await editor.evaluate(() => document.getElementById('tools-on').textContent), toolsOn ? `${toolsOn} on` : '',
            'the closed reader tools say how many are on');
          assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false });

          const again = join(files.dir, `${index} again.html`);
          assert.equal((await editor.create(again)).status.kind, 'ok');
          assert.ok(readFileSync(again).equals(readFileSync(saved)), 'the book saved again is the very same file');
        });
      }
    },
  },
  {
    name: 'an HTML file that is no Vellumo book, or a damaged book, changes nothing; a book opened into a book under way joins its end',
    async run({ editor, files }) {
      const book = savedBook(['A.png', 'B.png', 'C.png']);
      const good = await files.put('atlas.html', book);
      const lastPage = book.indexOf('src="', book.indexOf('alt="Page 1"'));
      const cases = [
        ['homepage.html', '<!DOCTYPE html><title>Home</title><p>Welcome</p>', 'is not a book made with Vellumo'],
        ['empty.html', '', 'is empty'],
        // Cut off inside the last page's picture.
        ['cut.html', book.slice(0, lastPage + 200), 'is a damaged Vellumo book (page 3 of 3 has no whole picture)'],
      ];
      for (const [name, html, reason] of cases) {
        await editor.pick('#pick-files', [await files.put(name, html), await files.put('z.png', png(10, 10))]);
        assert.equal(await editor.view(), 'welcome', `${name}: nothing added`);
        await assertErrorShown(editor, `Nothing was imported: ${name} ${reason}.`, name);
        assert.deepEqual(await editor.statusOffer(), { items: [], action: 'Import the others' }, name);
      }

      await editor.pick('#pick-files', [await files.put('mine.png', png(50, 50))]);
      await editor.setControl('title', 'Mine');
      await editor.setControl('sound', true);
      await editor.pick('#add-more', [join(files.dir, 'cut.html')]);
      assert.deepEqual(await editor.pages(), ['mine.png'], 'a damaged book adds nothing to a book under way');
      await editor.pick('#add-more', [good]);
      assert.deepEqual(await editor.pages(), ['mine.png', 'A.png', 'B.png', 'C.png']);
      assert.equal(await editor.title(), 'Mine');
      assert.equal((await switchStates(editor)).sound, true);
      assert.deepEqual(await editor.status(), {
        text: 'Added 3 pages from atlas.html at the end; the title and options stay as they were.', kind: 'plain', shown: true,
      });
    },
  },
  {
    name: 'the reader tools reach the book: the estimate counts every page\'s thumbnail, and the previewed book goes full screen until Escape',
    async run({ editor, files }) {
      const pictures = [[200, 40, 40], [40, 160, 60], [50, 80, 200]].map((rgb) => png(300, 400, [...rgb, 255]));
      await editor.pick('#pick-files', await Promise.all(pictures.map((bytes, i) => files.put(`${i + 1}.png`, bytes))));
      // Images are kept as they were read; the grid shows their thumbnails.
      const sources = pictures.map((bytes) => 'data:image/png;base64,' + bytes.toString('base64'));
      const thumbs = await editor.evaluate(() => [...document.querySelectorAll('#grid .thumb img')].map((img) => img.src));
      assert.ok(thumbs.every((thumb) => thumb.startsWith('data:image/jpeg;base64,')));

      // The estimate adds what the generator writes for the tools, thumbnails included.
      const size = () => editor.evaluate(() => document.getElementById('sum-size').textContent);
      const base = buildBookDocument({ title: '', pages: [], ratio: 1 }).length;
      const bare = { title: '', pages: sources.map(() => ''), ratio: 1 };
      const expected = (tools) => estimateSizeText(estimateTotal(base, sources,
        buildBookDocument({ ...bare, ...tools }).length - buildBookDocument(bare).length), false);
      assert.equal(await size(), expected({}));
      await editor.setControl('page-overview', true);
      assert.equal(await size(), expected({ overview: thumbs }));
      for (const id of TOOL_SWITCHES) await editor.setControl(id, true);
      assert.equal(await size(), expected({ overview: thumbs, goToPage: true, fullScreen: true }));

      const { status, html } = await editor.create(join(files.dir, 'tools.html'));
      assert.equal(status.kind, 'ok', status.text);
      const carried = [...html.matchAll(/class="overview__picture"[^>]* data-src="([^"]*)"/g)].map((match) => match[1]);
      assert.deepEqual(carried, thumbs, 'the overview carries the grid\'s thumbnails');
      assert.match(html, /id="goto"/);
      assert.match(html, /id="fullscreen"/);

      // The preview's frame allows full screen. Keys reach the book once it
      // has started, which the editor cannot see, so F is pressed until it
      // is taken; the first Escape leaves full screen, the next the preview.
      await editor.preview();
      const fullScreen = () => editor.evaluate(() => document.fullscreenElement === document.getElementById('preview-frame'));
      for (let tries = 0; !(await fullScreen()); tries++) {
        assert.ok(tries < 10, 'F never took the previewed book to full screen');
        await editor.press('f');
        await editor.waitFor(() => document.fullscreenElement !== null, null, 'full screen', 5000).catch(() => {});
      }
      await editor.press('Escape');
      await editor.waitFor(() => document.fullscreenElement === null, null, 'Escape to leave full screen');
      assert.equal(await editor.evaluate(() => document.getElementById('preview-layer').hidden), false, 'the preview stays');
      await editor.press('Escape');
      await editor.waitFor(() => document.getElementById('preview-layer').hidden, null, 'the next Escape to close the preview');
    },
  },
  {
    name: 'a book with every option on is previewed as it will be, and created with all of them',
    async run({ editor, files }) {
      const COVER = [214, 40, 40];
      await editor.pick('#pick-files', [
        await files.put('1 cover.png', png(300, 400, [...COVER, 255])),
        await files.put('2 wide.jpg', jpeg(2400, 1600, 'gradient:#3060c0-#c0a040')),
        await files.put('3 guide.pdf', extrasPdf()),
      ]);
      assert.deepEqual(await editor.pages(), ['3 guide p1', '3 guide p2', '3 guide p3', '3 guide p4', '1 cover.png', '2 wide.jpg']);
      await editor.setControl('cover', '4');
      await editor.setControl('title', 'Every Option');
      for (const id of ['sound', 'phone', 'powered-by', 'pdf-extras', ...TOOL_SWITCHES, 'right-to-left']) await editor.setControl(id, true);

      // The preview shows the book over the editor, the red cover on screen, and Escape in the book closes it.
      const before = colourShare(await editor.screenshot(), COVER, { left: 0, top: 0, width: VIEWPORT.width, height: VIEWPORT.height });
      await editor.preview();
      assert.equal(await editor.evaluate(() => document.getElementById('preview-title').textContent), 'Preview: Every Option');
      await editor.shows(COVER, before + 0.05, 'the book\'s cover in the preview');
      // A right-to-left book opens from the right: its cover lies left of the spine.
      const frame = await editor.evaluate(() => {
        const r = document.getElementById('preview-frame').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      const half = (right) => ({ ...frame, left: frame.left + (right ? frame.width / 2 : 0), width: frame.width / 2 });
      await editor.shows(COVER, 0.1, 'the cover left of the spine', half(false));
      assert.ok(colourShare(await editor.screenshot(), COVER, half(true)) < 0.01, 'no cover right of the spine');
      await editor.press('Escape');
      await editor.waitFor(() => document.getElementById('preview-layer').hidden, null, 'Escape in the book to close the preview');

      const path = join(files.dir, 'every.html');
      const { name, status, html } = await editor.create(path);
      assert.deepEqual(status, { text: `Saved ${name} (${(html.length / 1048576).toFixed(1)} MB)`, kind: 'ok', shown: true });
      assert.match(html, /<title>Every Option<\/title>/);
      assert.match(html, /id="mute"/, 'the page-turn sound');
      assert.match(html, /Powered by/, 'the credit');
      assert.match(html, /class="contents__entry"/, 'the PDF\'s contents');
      for (const id of ['overview-panel', 'goto', 'fullscreen']) assert.match(html, new RegExp(`id="${id}"`), `the reader tool ${id}`);
      assert.match(html, /<nav class="controls" dir="rtl">/, 'the right-to-left reading');
      const sources = bookPageSources(html);
      assert.equal(sources.length, 6);
      assert.deepEqual(jpegSize(sources[5]), [1600, 1067], 'pages optimised for phones');
      assert.deepEqual(await editor.pageErrors(), []);
    },
  },
  {
    name: 'files named on the command line come in the order given, each a batch of its own; a folder there names the book',
    notIn: { chromium: 'only the desktop program has a command line; a browser gets files by pickers and drops' },
    async run({ editor, files, launch }) {
      await editor.close();
      const args = [
        join(files.dir, 'Holiday'), await files.put('brochure.pdf', makePdf([LETTER, LETTER])),
        await files.put('cover.jpg', jpeg(30, 40)), await files.put('back.png', png(30, 40)), join(files.dir, 'gone.png'),
      ];
      await files.put('Holiday/beach 10.png', png(30, 40));
      await files.put('Holiday/beach 9.png', png(30, 40));
      const launched = await launch(args);
      const expected = ['beach 9.png', 'beach 10.png', 'brochure p1', 'brochure p2', 'cover.jpg', 'back.png'];
      await launched.waitFor((count) => document.querySelectorAll('#grid .thumb').length === count
        && document.getElementById('status').textContent !== '', expected.length, 'every argument to be imported', IMPORT_MS);
      assert.deepEqual(await launched.pages(), expected);
      assert.equal(await launched.title(), 'Holiday', 'the first argument, a folder, names the book');
      // The last argument is a batch of its own: it alone is left out.
      await assertErrorShown(launched, 'Could not import: gone.png does not exist.', 'the missing file');
    },
  },
  {
    name: 'Delete removes the selected page wherever the focus is, and the focus ring looks unlike the selection',
    async run({ editor, files }) {
      await editor.pick('#pick-files', await Promise.all(['A', 'B', 'C', 'D', 'E', 'F'].map((letter) => files.put(`${letter}.png`, png(30, 40)))));
      const order = async () => letters(await editor.pages());
      const focused = () => editor.evaluate(() => document.activeElement?.closest?.('.thumb')?.title?.[0] ?? '');
      const selected = async () => letters(await editor.evaluate(() => [...document.querySelectorAll('#grid .thumb.is-selected')].map((t) => t.title)));
      await editor.click('#grid .thumb:nth-child(3)');
      await editor.press('ArrowRight');
      await editor.press('ArrowRight');
      assert.equal(await focused(), 'E', 'arrows move the focus');
      assert.equal(await selected(), 'C', 'and leave the selection where it was');

      // On the screen: the selected page is filled with the accent and bordered by it;
      // the focused one has a light ring outside it and no fill.
      // Once their colours have eased in.
      const look = await until(async () => {
        const seen = await thumbLook(editor, [3, 5]);
        return seen[0].fill > 0.5 && seen[1].ring > 0.25 ? seen : null;
      }, 'the selection and the focus ring to show').catch(() => thumbLook(editor, [3, 5]));
      assert.ok(look[0].fill > 0.5 && look[0].ring < 0.02, `selected: ${JSON.stringify(look[0])}`);
      assert.ok(look[1].fill < 0.02 && look[1].ring > 0.25, `focused: ${JSON.stringify(look[1])}`);

      await editor.press('Delete');
      assert.equal(await order(), 'ABDEF', 'the selected page went, not the focused one');
      assert.equal(await selected(), 'D', 'the selection passed to the page in its place');
      assert.equal(await focused(), 'D', 'and the focus with it');
      // From a button of the sidebar too; never from the title field.
      await editor.evaluate(() => (document.getElementById('generate').focus(), true));
      await editor.press('Backspace');
      assert.equal(await order(), 'ABEF');
      await editor.click('#title');
      await editor.press('Delete');
      assert.equal(await order(), 'ABEF', 'Delete in the title field edits the title');
    },
  },
  {
    name: 'the busy overlay holds the keyboard: the editor behind is inert, Cancel has the focus, Escape cancels; drops still queue',
    async run({ editor, files }) {
      await editor.pick('#pick-files', [await files.put('A.png', png(30, 40)), await files.put('B.png', png(30, 40))]);
      const slow = await files.put('slow.pdf', slowPdf());
      const startSlow = async () => {
        await editor.evaluate(watchBatchEnd);
        await editor.choose(() => editor.click('#add-more'), [slow]);
        // The overlay keeps its last words while hidden: it must show them again.
        await editor.waitFor(() => !document.getElementById('busy').hidden
          && document.getElementById('busy-detail').textContent === 'slow.pdf · page 1 of 1', null, 'the slow page');
      };
      const inside = () => editor.evaluate(() => ({
        focus: document.activeElement?.id ?? '',
        inOverlay: document.getElementById('busy').contains(document.activeElement),
        inert: ['welcome', 'editor', 'preview-layer'].map((id) => document.getElementById(id).inert),
      }));
      await startSlow();
      assert.deepEqual(await inside(), { focus: 'busy-cancel', inOverlay: true, inert: [true, true, true] });
      // (Enter or Space would press Cancel, which has the focus.)
      for (const key of ['Tab', 'Tab', 'Delete', 'Backspace', 'ArrowLeft']) await editor.press(key);
      await editor.press('z', ['Control']);
      assert.equal((await inside()).inOverlay, true, 'Tab stays in the overlay');
      assert.deepEqual(await editor.pages(), ['A.png', 'B.png'], 'no key reached the pages');
      await editor.press('Escape');
      await editor.waitFor(batchHasEnded, null, 'Escape to cancel the import');
      assert.deepEqual(await editor.status(), { text: 'Import cancelled.', kind: 'plain', shown: true });
      assert.deepEqual(await editor.pages(), ['A.png', 'B.png']);
      assert.deepEqual(await inside(), { focus: 'add-more', inOverlay: false, inert: [false, false, false] }, 'the focus comes back');

      // The old message goes as soon as the next import starts.
      await startSlow();
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false });
      await editor.click('#busy-cancel');
      await editor.waitFor(batchHasEnded, null, 'Cancel to end the import');

      // A drop while the overlay shows waits for the import under way and
      // lands after it. The import is held at a password prompt meanwhile.
      await editor.choose(() => editor.click('#add-more'), [await files.put('locked.pdf', encryptedPdf())]);
      await editor.waitFor(() => document.getElementById('password').open && !document.getElementById('busy').hidden, null, 'the prompt');
      await editor.drop([await files.put('C.png', png(30, 40))]);
      await editor.type('reader-secret');
      await editor.press('Enter');
      await editor.waitFor(() => document.querySelectorAll('#grid .thumb').length === 4 && document.getElementById('busy').hidden,
        null, 'both batches', IMPORT_MS);
      assert.deepEqual(await editor.pages(), ['A.png', 'B.png', 'locked p1', 'C.png']);
      assert.deepEqual((await inside()).inert, [false, false, false]);
    },
  },
  {
    name: 'the close dialog saves the book through the save dialog, then closes; a cancelled or failed save closes nothing',
    async run({ editor, files, engine }) {
      await editor.pick('#pick-files', [await files.put('A.png', png(30, 40, [200, 40, 40, 255]))]);
      const dialogOpen = () => editor.evaluate(() => document.getElementById('close-confirm').open);
      const asked = async () => {
        await editor.requestClose();
        await editor.waitFor(() => document.getElementById('close-confirm').open, null, 'the close dialog');
      };
      if (engine.name === 'host') {
        // A browser's download is never cancelled and never fails.
        for (const [answer, status] of [
          [null, { text: 'Save cancelled.', kind: 'plain', shown: true }],
          [join(files.dir, 'no such folder', 'book.html'), { kind: 'error', shown: true }],
        ]) {
          await asked();
          await editor.save(() => editor.click('#close-confirm-save'), answer);
          await editor.waitFor(() => !document.getElementById('generate').disabled && document.getElementById('status').textContent !== '',
            null, 'the save to end');
          const shown = await editor.status();
          assert.deepEqual(answer ? { kind: shown.kind, shown: shown.shown } : shown, status);
          assert.equal(await dialogOpen(), false);
          assert.deepEqual(await editor.pages(), ['A.png'], 'the window stays, with the book');
        }
      }
      await asked();
      assert.equal(await editor.evaluate(() => document.activeElement.textContent), 'Cancel', 'Cancel is the default');
      const path = join(files.dir, 'a.html');
      await editor.save(() => editor.click('#close-confirm-save'), path);
      await editor.closedByItself();
      await editor.close();
      assert.equal(bookPageSources(readFileSync(path, 'utf8')).length, 1, 'the book was saved before the window closed');
    },
  },
  {
    name: 'old messages go once they are no longer true; switches toggle with Enter; the book information is in sight',
    async run({ editor, files }) {
      await editor.pick('#pick-files', [await files.put('A.png', png(30, 40)), await files.put('B.png', png(30, 40))]);
      const { status } = await editor.create(join(files.dir, 'ab.html'));
      assert.equal(status.kind, 'ok');
      await editor.click('#grid .thumb:nth-child(2) .thumb__remove');
      assert.deepEqual(await editor.status(), { text: '', kind: 'plain', shown: false }, '"Saved" goes with the first change');

      await editor.evaluate(() => (document.getElementById('sound').focus(), true));
      await editor.press('Enter');
      assert.equal(await editor.evaluate(() => document.getElementById('sound').checked), true, 'Enter turns it on');
      await editor.press(' ');
      assert.equal(await editor.evaluate(() => document.getElementById('sound').checked), false, 'Space turns it off');

      // At the window's first size the box is whole above the actions, and
      // the sidebar has nothing to scroll sideways.
      const layout = await editor.evaluate(() => {
        const sidebar = document.querySelector('.sidebar');
        const info = document.querySelector('.info').getBoundingClientRect();
        const foot = document.querySelector('.sidebar__foot').getBoundingClientRect();
        return {
          info: { left: info.left, top: info.top, width: info.width, height: info.height },
          clear: info.bottom <= foot.top - 16,
          sideways: sidebar.scrollWidth - sidebar.clientWidth,
          scrollTop: sidebar.scrollTop,
        };
      });
      assert.deepEqual([layout.clear, layout.sideways, layout.scrollTop], [true, 0, 0], JSON.stringify(layout));
      const CARD = [30, 30, 39];
      const seen = colourShare(await editor.screenshot(), CARD, layout.info, 4);
      assert.ok(seen > 0.6, `the box is on the screen: ${(seen * 100).toFixed(1)} % of it in its colour`);
    },
  },
];

/**
 * Registers every row for `engineName` with the driver `startEngine`; rows
 * that cannot run in this engine are listed as skipped, with their reason.
 */
export function runEditorChecks(engineName, startEngine) {
  let engine;
  let root;
  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'vellumo-editor-checks-'));
    engine = await startEngine({ viewport: VIEWPORT });
  });
  after(async () => {
    await engine?.close();
    if (root) rmSync(root, { recursive: true, force: true });
  });

  for (const check of CHECKS) {
    const skip = check.notIn?.[engineName] ?? false;
    const todo = check.knownFaults?.[engineName] ?? false;
    const engines = ENGINES.filter((name) => !check.notIn?.[name]);
    test(`${check.name} [${engines.join(', ')}]`, { skip, todo }, async (t) => {
      const editor = editorPage(await engine.open());
      const launched = [];
      let closed = false;
      const close = async () => {
        if (!closed) await editor.close();
        closed = true;
      };
      const launch = async (args) => {
        const other = editorPage(await engine.open({ args }));
        launched.push(other);
        return other;
      };
      try {
        await check.run({ editor: { ...editor, close }, files: filesFolder(root), engine, t, todo, launch });
        if (!closed) assert.deepEqual(await editor.pageErrors(), [], 'no uncaught error in the editor');
      } finally {
        await close();
        for (const other of launched) await other.close();
      }
    });
  }
}
