// Importing files in Chromium, beside the shared editor checks
// (lib/editor-checks.mjs): a batch given during another, drops walked
// through directory readers, and the drop zone's light.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startEditorSuite, openEditor, fileSpec, png, pngFile, pick, pageNames, statusOf, watchBatch, batchEnded,
} from './lib/editor-page.mjs';
import { LETTER, makePdf } from './lib/pdf-fixtures.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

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

// Real folders dropped in Chromium are in the shared editor checks; here the
// walk through directory readers that hand their entries over in batches.
test('a dropped folder is read batch after batch, subfolders included, sorted by file name alone', async () => {
  const page = await openEditor(suite);
  const prevented = await dropTree(page, { Trip: { 'p10.png': 1, day1: { 'p2.png': 1, deeper: { 'P1.png': 1 } }, 'p3.png': 1 } });
  assert.equal(prevented, true);
  assert.deepEqual(await pageNames(page), ['P1.png', 'p2.png', 'p3.png', 'p10.png']);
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
