// Importing files in Chromium: the pickers, batch order, skipped and bad
// files, the suggested title, and drops of files and folders.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startEditorSuite, openEditor, fileSpec, png, pngFile, pick, pageNames, pageSizes, statusOf, recordBusy, busySteps,
  watchBatch, batchEnded,
} from './lib/editor-page.mjs';
import { LETTER, makePdf } from './lib/pdf-fixtures.mjs';
import { bookPageSources, createAndDownload } from './lib/create-fixtures.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

const text = (name) => fileSpec(name, Buffer.from('not an image'), 'text/plain');

test('images are read as they are, measured, and ordered by name with numbers as numbers', async () => {
  const page = await openEditor(suite);
  await recordBusy(page);
  await pick(page, [pngFile('page10.png', 10, 11), pngFile('Page1.png', 20, 21), pngFile('page2.png', 30, 31)]);
  assert.deepEqual(await pageNames(page), ['Page1.png', 'page2.png', 'page10.png']);
  assert.deepEqual(await pageSizes(page), [[20, 21], [30, 31], [10, 11]]);
  assert.deepEqual(await busySteps(page), ['Importing images…|3 images', 'hidden']);
  assert.equal(await page.inputValue('#title'), '', 'single images suggest no title');
  // The grid shows small thumbnails; the book carries the files' own bytes.
  const [first] = bookPageSources((await createAndDownload(page)).html);
  assert.equal(first, `data:image/png;base64,${png(20, 21).toString('base64')}`, 'bytes kept exactly, never re-encoded');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the pages of a batch come PDFs first, then images in name order, after the pages already there', async () => {
  const page = await openEditor(suite);
  await pick(page, [pngFile('first.png')]);
  await pick(page, [fileSpec('b.jpg', png(8, 8), 'image/jpeg'), fileSpec('a.pdf', await makePdf([LETTER, LETTER])), pngFile('c.png')]);
  assert.deepEqual(await pageNames(page), ['first.png', 'a p1', 'a p2', 'b.jpg', 'c.png']);
  assert.equal(await page.inputValue('#title'), '', 'only the first batch suggests a title');
  // The same file chosen again is a new selection and a new page.
  await pick(page, [pngFile('c.png')]);
  await pick(page, [pngFile('c.png')]);
  assert.deepEqual((await pageNames(page)).slice(-3), ['c.png', 'c.png', 'c.png']);
  await page.close();
});

test('files that are not PNG, JPEG or PDF are skipped and counted', async () => {
  const page = await openEditor(suite);
  const cases = [
    [[pngFile('1.png'), pngFile('2.png'), pngFile('3.png'), text('a.txt'), text('b.txt')], 3,
      { text: 'Skipped 2 files that were not PNG, JPG or PDF.', kind: 'plain', shown: true }],
    [[pngFile('4.png'), fileSpec('anim.gif', Buffer.from('GIF89a'), 'image/gif')], 4,
      { text: 'Skipped 1 file that were not PNG, JPG or PDF.', kind: 'plain', shown: true }],
    [[pngFile('5.png')], 5, { text: '', kind: 'plain', shown: false }],
    [[text('a.txt'), fileSpec('x.webp', Buffer.from('RIFF'), 'image/webp')], 5,
      { text: 'Only PNG, JPG or PDF files can be used.', kind: 'error', shown: true }],
  ];
  for (const [files, count, status] of cases) {
    await pick(page, files);
    assert.equal((await pageNames(page)).length, count);
    assert.deepEqual(await statusOf(page), status);
  }
  await page.close();
});

test('a batch with only unusable files leaves the welcome view as it was, and says so there', async () => {
  const page = await openEditor(suite);
  await pick(page, [text('notes.txt')]);
  assert.equal(await page.isVisible('#welcome'), true);
  assert.equal(await page.isHidden('#busy'), true);
  assert.equal(await page.inputValue('#title'), '');
  assert.deepEqual(await statusOf(page), { text: 'Only PNG, JPG or PDF files can be used.', kind: 'error', shown: true });
  assert.equal(await page.isVisible('#welcome-status'), true);
  await page.close();
});

test('an image that is damaged or cut off fails its whole batch, PDF pages included, and is named', async () => {
  const good = png(40, 40);
  const photo = execFileSync('convert', ['-size', '120x90', 'plasma:fractal', 'jpg:-']);
  const cases = [
    ['empty.png', Buffer.alloc(0), 'is empty'],
    ['letter.png', Buffer.from('Dear reader, this is text.'), 'is not a PNG or JPEG image'],
    ['header.png', good.subarray(0, 40), 'is not a complete PNG'],
    // Browsers show these two as far as they go, the rest blank.
    ['no end.png', good.subarray(0, good.length - 12), 'is not a complete PNG'],
    ['cut.jpg', photo.subarray(0, Math.floor(photo.length * 0.6)), 'is not a complete JPEG'],
  ];
  const page = await openEditor(suite);
  for (const [name, bytes, reason] of cases) {
    await pick(page, [fileSpec('doc.pdf', await makePdf([LETTER])), pngFile('a.png'), fileSpec(name, bytes)]);
    assert.equal(await page.isVisible('#welcome'), true, name);
    assert.equal(await page.inputValue('#title'), '', `${name}: no title from a failed batch`);
    assert.deepEqual(await statusOf(page), { text: `Nothing was imported: ${name} ${reason}.`, kind: 'error', shown: true }, name);
  }
  await pick(page, [pngFile('keep.png')]);
  await pick(page, [pngFile('a.png'), fileSpec('cut.jpg', photo.subarray(0, 200))]);
  assert.deepEqual(await pageNames(page), ['keep.png']);
  assert.deepEqual(await statusOf(page), { text: 'Nothing was imported: cut.jpg is not a complete JPEG.', kind: 'error', shown: true });
  await page.close();
});

test('a batch given while another imports waits for it and lands after it', async () => {
  const page = await openEditor(suite);
  await watchBatch(page);
  await page.setInputFiles('#input-files', [fileSpec('long.pdf', await makePdf([LETTER, LETTER, LETTER]))]);
  await page.waitForFunction(() => !document.getElementById('busy').hidden);
  await dropFiles(page, '#dropzone', [pngFile('later.png')]);
  await page.waitForFunction(() => document.querySelectorAll('#grid .thumb').length === 4 && document.getElementById('busy').hidden);
  assert.deepEqual(await pageNames(page), ['long p1', 'long p2', 'long p3', 'later.png']);
  await page.close();
});

test('the first batch suggests a title from its folder or its first PDF, never over a typed one', async () => {
  const root = mkdtempSync(join(tmpdir(), 'vellumo-folder-'));
  try {
    const holiday = join(root, 'Holiday');
    mkdirSync(join(holiday, 'day 2'), { recursive: true });
    writeFileSync(join(holiday, 'b.png'), png(10, 10));
    writeFileSync(join(holiday, 'day 2', 'a.png'), png(12, 12));
    writeFileSync(join(holiday, 'notes.txt'), 'x');

    let page = await openEditor(suite);
    await pick(page, holiday, '#input-folder');
    assert.deepEqual(await pageNames(page), ['b.png', 'a.png'], 'subfolders included, in path order');
    assert.equal(await page.inputValue('#title'), 'Holiday');
    assert.equal((await statusOf(page)).text, 'Skipped 1 file that were not PNG, JPG or PDF.');
    await page.close();

    page = await openEditor(suite);
    await pick(page, [pngFile('z.png'), fileSpec('Annual Report.PDF', await makePdf([LETTER]), '')]);
    assert.equal(await page.inputValue('#title'), 'Annual Report');
    await page.close();

    // The field sits in the hidden editor view while the book is empty, so
    // it is filled directly. White space alone counts as a typed title.
    for (const typed of ['My own', '  ']) {
      page = await openEditor(suite);
      await page.$eval('#title', (field, value) => { field.value = value; }, typed);
      await pick(page, holiday, '#input-folder');
      assert.equal(await page.inputValue('#title'), typed);
      await page.close();
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

/** Drops real files on an element, through a DataTransfer made in the page. */
async function dropFiles(page, selector, files) {
  await watchBatch(page);
  await page.evaluate(({ selector, files }) => {
    const data = new DataTransfer();
    for (const { name, type, bytes } of files) data.items.add(new File([new Uint8Array(bytes)], name, { type }));
    const target = document.querySelector(selector);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    }
  }, { selector, files: files.map((file) => ({ name: file.name, type: file.mimeType, bytes: [...file.buffer] })) });
  await batchEnded(page);
}

/**
 * Drops a folder tree built of stand-in file-system entries, so that the
 * walk through directory readers (batch after batch) is what gets tested.
 * `tree` maps names to PNG widths or to subtrees; `failing` names an entry
 * whose reading fails.
 */
async function dropTree(page, tree, failing = null) {
  return page.evaluate(async ({ tree, failing, pngBase64 }) => {
    const bytes = Uint8Array.from(atob(pngBase64), (c) => c.charCodeAt(0));
    const entryFor = (name, node) => {
      if (typeof node !== 'object') {
        return {
          isFile: true, isDirectory: false, name,
          file: (resolve, reject) => (name === failing ? reject(new Error('gone')) : resolve(new File([bytes], name, { type: 'image/png' }))),
        };
      }
      const children = Object.entries(node).map(([child, value]) => entryFor(child, value));
      return {
        isFile: false, isDirectory: true, name,
        createReader() {
          // Hands the entries over two at a time, like real readers do in batches.
          let next = 0;
          return {
            readEntries: (resolve) => setTimeout(() => { resolve(children.slice(next, next + 2)); next += 2; }),
          };
        },
      };
    };
    const [[rootName, rootNode]] = Object.entries(tree);
    const root = entryFor(rootName, rootNode);
    const data = { types: ['Files'], files: [], items: [{ webkitGetAsEntry: () => root }], dropEffect: 'none' };
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(drop, 'dataTransfer', { value: data });
    window.dispatchEvent(drop);
    // Long enough for the walk and the import of a few tiny images.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    return drop.defaultPrevented;
  }, { tree, failing, pngBase64: png(16, 16).toString('base64') });
}

test('dropped files and folders are imported anywhere on the window', async () => {
  const page = await openEditor(suite);
  await dropFiles(page, '#dropzone', [pngFile('b.png'), pngFile('a.png'), text('x.txt')]);
  assert.deepEqual(await pageNames(page), ['a.png', 'b.png']);
  assert.equal((await statusOf(page)).text, 'Skipped 1 file that were not PNG, JPG or PDF.');

  // On the editor view the files go to the end of the book.
  await dropFiles(page, '#grid', [pngFile('0.png')]);
  assert.deepEqual(await pageNames(page), ['a.png', 'b.png', '0.png']);

  const prevented = await dropTree(page, { Trip: { 'p10.png': 1, day1: { 'p2.png': 1, deeper: { 'P1.png': 1 } }, 'p3.png': 1 } });
  assert.equal(prevented, true);
  assert.deepEqual((await pageNames(page)).slice(3), ['P1.png', 'p2.png', 'p3.png', 'p10.png']);
  assert.equal(await page.inputValue('#title'), '', 'a dropped folder suggests no title');
  await page.close();
});

test('a dropped folder that cannot be walked imports nothing and says nothing', async () => {
  const page = await openEditor(suite);
  await dropTree(page, { Trip: { 'a.png': 1, 'b.png': 1, sub: { 'c.png': 1 } } }, 'c.png');
  assert.equal(await page.isVisible('#welcome'), true);
  assert.equal((await statusOf(page)).shown, false);
  await page.close();
});

test('the drop zone lights up only while files are dragged over the window', async () => {
  const page = await openEditor(suite);
  const isOver = () => page.$eval('#dropzone', (zone) => zone.classList.contains('is-over'));
  const drag = (type, kind, relatedToBody = false) => page.evaluate(({ type, kind, relatedToBody }) => {
    const data = new DataTransfer();
    if (kind === 'files') data.items.add(new File(['x'], 'x.png', { type: 'image/png' }));
    else data.setData('text/plain', 'words');
    const event = new DragEvent(type, {
      bubbles: true, cancelable: true, dataTransfer: data, relatedTarget: relatedToBody ? document.body : null,
    });
    document.querySelector('.welcome__lede').dispatchEvent(event);
    return event.defaultPrevented;
  }, { type, kind, relatedToBody });

  assert.equal(await drag('dragover', 'text'), false, 'text drags are left alone');
  assert.equal(await isOver(), false);
  assert.equal(await drag('dragover', 'files'), true);
  assert.equal(await isOver(), true);
  await drag('dragleave', 'files', true);
  assert.equal(await isOver(), true, 'moving between elements keeps it');
  await drag('dragleave', 'files');
  assert.equal(await isOver(), false, 'leaving the window clears it');

  // Reordering thumbnails is a drag without files.
  await pick(page, [pngFile('a.png'), pngFile('b.png')]);
  await page.dragAndDrop('#grid .thumb:nth-child(1)', '#grid .thumb:nth-child(2)');
  assert.equal(await isOver(), false);
  await page.close();
});
