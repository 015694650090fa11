import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createPageStore, HISTORY_LIMIT } from '../../web/editor/store.js';

let nextId = 1;
const pagesOf = (letters) => [...letters].map((name) => ({ id: nextId++, name, src: `data:${name}`, width: 3, height: 4 }));
const names = (store) => store.pages.map((page) => page.name).join('');
const selectedName = (store) => store.pages.find((page) => page.id === store.selectedId)?.name ?? '';

/** A store holding ABCD as one import, with `select` selected. */
function storeOf(letters = 'ABCD', select = '') {
  const store = createPageStore();
  store.add(pagesOf(letters));
  const chosen = store.pages.find((page) => page.name === select);
  if (chosen) store.select(chosen.id);
  return store;
}

test('each change is one step that undo takes back and redo puts again', () => {
  const cases = [
    // what, selected, change, after, selected after
    ['remove the selected page', 'B', (s) => s.remove(1), 'ACD', 'C'],
    ['remove the selected last page', 'D', (s) => s.remove(3), 'ABC', 'C'],
    ['remove another page', 'B', (s) => s.remove(0), 'BCD', 'B'],
    ['move A after C', 'B', (s) => s.move(0, 3), 'BCAD', 'B'],
    ['move D before B', 'B', (s) => s.move(3, 1), 'ADBC', 'B'],
    ['move B to the end', 'B', (s) => s.move(1, 4), 'ACDB', 'B'],
    ['cover C', 'B', (s) => s.setCover(2), 'CABD', 'B'],
    ['start over', 'B', (s) => s.reset('Old'), '', ''],
    ['add a batch', 'B', (s) => s.add(pagesOf('EF')), 'ABCDEF', 'B'],
  ];
  for (const [what, selected, change, after, selectedAfter] of cases) {
    const store = storeOf('ABCD', selected);
    change(store);
    assert.equal(names(store), after, what);
    assert.equal(selectedName(store), selectedAfter, what);
    assert.equal(store.undo(), true, what);
    assert.equal(names(store), 'ABCD', `${what}: undone`);
    assert.equal(selectedName(store), selected, `${what}: undone, with its selection`);
    assert.equal(store.redo(), true, what);
    assert.equal(names(store), after, `${what}: redone`);
    assert.equal(selectedName(store), selectedAfter, `${what}: redone`);
    assert.equal(store.redo(), false, `${what}: nothing more to redo`);
  }
});

test('changes that change nothing leave no step', () => {
  const store = storeOf('ABC');
  for (const change of [
    (s) => s.move(1, 1), (s) => s.move(1, 2), (s) => s.move(5, 0), (s) => s.remove(7),
    (s) => s.setCover(0), (s) => s.setCover(3), (s) => s.add([]),
  ]) change(store);
  store.select(store.pages[1].id);
  assert.equal(names(store), 'ABC');
  assert.equal(store.undo(), true, 'only the import');
  assert.equal(names(store), '');
  assert.equal(store.canUndo, false);
});

test('a new change after undo drops what could have been redone', () => {
  const store = storeOf('ABC');
  store.remove(0);
  store.undo();
  store.move(2, 0);
  assert.equal(names(store), 'CAB');
  assert.equal(store.canRedo, false);
  assert.equal(store.redo(), false);
});

test('undo of Start Over gives back the title it cleared; redo clears it again', () => {
  const store = storeOf('AB');
  const announced = [];
  store.subscribe((change) => announced.push([change.kind, change.title]));
  store.reset('Summer');
  store.undo();
  store.redo();
  store.undo();
  assert.deepEqual(announced, [['reset', undefined], ['undo', 'Summer'], ['redo', ''], ['undo', 'Summer']]);
  assert.equal(names(store), 'AB');
});

test('an import batch announces the pages it added', () => {
  const store = createPageStore();
  let added;
  store.subscribe((change) => { added = change.added; });
  const batch = pagesOf('XY');
  store.add(batch);
  assert.deepEqual(added, batch);
});

test('pages are unsaved once changed since the last save, and a book without pages never is', () => {
  const store = createPageStore();
  assert.equal(store.hasUnsavedPages, false, 'empty');
  store.add(pagesOf('AB'));
  assert.equal(store.hasUnsavedPages, true, 'imported');
  const saved = store.pages;
  store.select(saved[0].id);
  store.markSaved(saved);
  assert.equal(store.hasUnsavedPages, false, 'saved; selecting changes nothing');
  store.move(0, 2);
  assert.equal(store.hasUnsavedPages, true, 'moved after the save');
  store.undo();
  assert.equal(store.hasUnsavedPages, false, 'undone back to the saved pages');
  store.reset('');
  assert.equal(store.hasUnsavedPages, false, 'started over');
  store.undo();
  store.add(pagesOf('C'));
  store.markSaved(saved);
  assert.equal(store.hasUnsavedPages, true, 'an older save does not cover later changes');
});

test('the history keeps the latest steps only', () => {
  const store = createPageStore();
  for (let i = 0; i < HISTORY_LIMIT + 5; i += 1) store.add(pagesOf('P'));
  let undone = 0;
  while (store.undo()) undone += 1;
  assert.equal(undone, HISTORY_LIMIT);
  assert.equal(store.pages.length, 5);
});
