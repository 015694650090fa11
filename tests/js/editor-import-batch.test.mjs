// What a batch is before any file is read: the paths of its files, their
// order, the title it suggests, and the batch "Import the others" runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  batchEntry, batchOfFiles, batchTitle, batchWithout, hasUsableFiles, planBatch,
} from '../../web/editor/import-batch.js';

const file = (name, webkitRelativePath = '') => ({ name, type: '', webkitRelativePath });
const paths = (entries) => entries.map((entry) => entry.path);

test('each file keeps its path inside the batch; a file given alone has its name', () => {
  const cases = [
    [batchEntry(file('p2.png'), '/Trip/day1/p2.png'), 'Trip/day1/p2.png'],
    [batchEntry(file('a.png')), 'a.png'],
    [batchEntry(file('a.png'), ''), 'a.png'],
  ];
  for (const [entry, path] of cases) assert.equal(entry.path, path);
});

test('a batch names the book after a folder only when the user chose it', () => {
  const folder = [file('b.png', 'Holiday/b.png'), file('a.png', 'Holiday/day1/a.png')];
  const cases = [
    ['a chosen folder', folder, true, 'Holiday', 'Holiday'],
    ['a dropped folder', folder, false, null, ''],
    ['chosen files', [file('b.png'), file('a.png')], true, null, ''],
    ['a chosen folder with a PDF in it', [...folder, file('Guide.pdf', 'Holiday/Guide.pdf')], true, 'Holiday', 'Guide'],
  ];
  for (const [what, files, chosen, named, title] of cases) {
    const batch = batchOfFiles(files, { chosen });
    assert.equal(batch.folder, named, what);
    assert.equal(batchTitle(batch), title, what);
  }
});

test('a batch is its PDFs, then its images, each in path order, and what it skips', () => {
  const batch = batchOfFiles([
    file('b.jpg'), file('ch10.pdf'), file('notes.txt'), file('Ch2.pdf'), file('ch1.pdf'), file('a.png'),
  ], { chosen: true });
  const { pdfs, images, skipped } = planBatch(batch);
  assert.deepEqual(paths(pdfs), ['ch1.pdf', 'Ch2.pdf', 'ch10.pdf']);
  assert.deepEqual(paths(images), ['a.png', 'b.jpg']);
  assert.equal(skipped, 1);

  const nested = planBatch(batchOfFiles([
    file('p1.png', 'book/ch2/p1.png'), file('p1.png', 'book/ch1/p1.png'), file('p2.png', 'book/ch2/p2.png'), file('p2.png', 'book/ch1/p2.png'),
  ], { chosen: true }));
  assert.deepEqual(paths(nested.images), ['book/ch1/p1.png', 'book/ch1/p2.png', 'book/ch2/p1.png', 'book/ch2/p2.png']);
});

test('"Import the others" is the same batch without the files left out', () => {
  const batch = batchOfFiles([file('a.png', 'F/a.png'), file('cut.jpg', 'F/cut.jpg'), file('x.txt', 'F/x.txt')], { chosen: true });
  const others = batchWithout(batch, [batch.entries[1]]);
  assert.deepEqual(paths(others.entries), ['F/a.png', 'F/x.txt']);
  assert.equal(others.folder, 'F', 'it still names the book after its folder');
  assert.equal(hasUsableFiles(others), true);
  assert.equal(hasUsableFiles(batchWithout(batch, batch.entries.slice(0, 2))), false, 'a text file alone is no batch to offer');
  // Two files of one name (dropped from two folders) are told apart.
  const twins = batchOfFiles([file('x.png'), file('x.png')], { chosen: false });
  assert.equal(batchWithout(twins, [twins.entries[0]]).entries[0], twins.entries[1]);
});
