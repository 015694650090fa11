// The page workspace in Chromium: reordering by drag, selection and the
// Delete key, the cover choice, badges, the book information and Start Over.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite, openEditor, png, pngFile, pick, pageNames, statusOf } from './lib/editor-page.mjs';
import { buildBookDocument } from '../../web/book/generator.js';
import { SOUND_ESTIMATE, estimateSizeText, estimateTotal } from '../../web/editor/rules.js';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

/** An editor holding pages named A.png, B.png, … in that order. */
async function bookOf(letters, viewport) {
  const page = await openEditor(suite, viewport);
  await pick(page, [...letters].map((letter) => pngFile(`${letter}.png`)));
  return page;
}

const order = async (page) => (await pageNames(page)).map((name) => name[0]).join('');
const selected = (page) => page.$$eval('#grid .thumb.is-selected', (thumbs) => thumbs.map((thumb) => thumb.title[0]).join(''));

/**
 * Drags thumbnail `from` (0-based) and drops it on thumbnail `onto`'s left or
 * right half, or, with `onto` null, into the gap left of the first thumbnail.
 * Returns the drop marker shown while hovering.
 */
function dragThumb(page, from, onto, side) {
  return page.evaluate(async ({ from, onto, side }) => {
    const thumbs = document.querySelectorAll('#grid .thumb');
    const data = new DataTransfer();
    const fire = (target, type, clientX, clientY) => target.dispatchEvent(
      new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, clientX, clientY }),
    );
    fire(thumbs[from], 'dragstart', 0, 0);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const dimmed = thumbs[from].classList.contains('is-dragging');
    let target = document.getElementById('grid');
    let x = 0;
    let y = 0;
    if (onto !== null) {
      target = thumbs[onto];
      const box = target.getBoundingClientRect();
      x = side === 'right' ? box.right - 5 : box.left + 5;
      y = box.top + box.height / 2;
    }
    fire(target, 'dragover', x, y);
    const marker = onto === null ? '' : ['drop-before', 'drop-after'].find((name) => target.classList.contains(name)) ?? '';
    fire(target, 'drop', x, y);
    fire(thumbs[from], 'dragend', 0, 0);
    return { marker, dimmed };
  }, { from, onto, side });
}

test('dragging a thumbnail moves its page to the marked side of another', async () => {
  const page = await bookOf('ABCD');
  const cases = [
    // from, onto, side, marker, result
    [0, 2, 'right', 'drop-after', 'BCAD'],
    [3, 1, 'left', 'drop-before', 'ADBC'],
    [1, 1, 'left', 'drop-before', 'ABCD'],
    [1, 1, 'right', 'drop-after', 'ABCD'],
    [2, null, null, '', 'ABCD'],
    [3, 0, 'left', 'drop-before', 'DABC'],
  ];
  for (const [from, onto, side, marker, result] of cases) {
    const before = await order(page);
    const shown = await dragThumb(page, from, onto, side);
    assert.equal(shown.marker, marker, `${before}: ${from} onto ${onto} ${side}`);
    assert.equal(shown.dimmed, true);
    // Each case starts from ABCD.
    assert.equal(await order(page), result, `${before}: ${from} onto ${onto} ${side}`);
    if (result !== 'ABCD') await dragThumb(page, ...restore(result));
    assert.equal(await order(page), 'ABCD');
  }
  const leftovers = await page.$$eval('#grid .drop-before, #grid .drop-after, #grid .is-dragging', (found) => found.length);
  assert.equal(leftovers, 0);
  await page.close();
});

/** The drag that puts a one-move permutation of ABCD back in order. */
function restore(result) {
  return {
    BCAD: [2, 0, 'left'], ADBC: [1, 3, 'right'], DABC: [0, 3, 'right'],
  }[result];
}

test('the end of one row and the start of the next are the same drop place', async () => {
  // 1280 px wide: six columns, so F ends the first row and G starts the second.
  for (const [onto, side] of [[5, 'right'], [6, 'left']]) {
    const page = await bookOf('ABCDEFGH');
    const rows = await page.$$eval('#grid .thumb', (thumbs) => thumbs.map((thumb) => Math.round(thumb.getBoundingClientRect().top)));
    assert.notEqual(rows[5], rows[6], 'F and G sit on different rows');
    await dragThumb(page, 0, onto, side);
    assert.equal(await order(page), 'BCDEFAGH');
    await page.close();
  }
});

test('Delete removes the selected page and hands the selection on; nothing else removes', async () => {
  const page = await bookOf('ABC');
  // The import left the focus on its first page; the focus alone selects nothing.
  await page.keyboard.press('Delete');
  assert.equal(await order(page), 'ABC', 'no page selected');

  await page.click('#grid .thumb:nth-child(2)');
  assert.equal(await selected(page), 'B');
  await page.keyboard.press('Delete');
  assert.equal(await order(page), 'AC');
  assert.equal(await selected(page), 'C', 'the page now at the same place');
  assert.equal(await page.evaluate(() => document.activeElement.title), 'C.png', 'focus follows the selection');

  await page.keyboard.press('Backspace');
  assert.equal(await order(page), 'A');
  assert.equal(await selected(page), 'A', 'the new last page');

  // Keys typed into the title never remove pages.
  await page.click('#title');
  await page.keyboard.type('Ab');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Delete');
  assert.equal(await page.inputValue('#title'), 'A');
  assert.equal(await order(page), 'A');

  await page.click('#grid .thumb');
  await page.keyboard.press('Delete');
  assert.equal(await page.isVisible('#welcome'), true);
  await pick(page, [pngFile('N.png')]);
  assert.equal(await selected(page), '', 'no selection after the book was emptied');
  await page.close();
});

test('Delete and Backspace leave the pages alone while a dialog is open', async () => {
  const page = await bookOf('AB');
  await page.click('#grid .thumb:nth-child(2)');
  await page.click('[aria-label="About Vellumo"]');
  await page.waitForSelector('#about[open]');
  await page.keyboard.press('Delete');
  await page.keyboard.press('Backspace');
  assert.equal(await order(page), 'AB');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#about:not([open])', { state: 'attached' });
  await page.keyboard.press('Delete');
  assert.equal(await order(page), 'A', 'the selection still works once the dialog is closed');
  await page.close();
});

test('the remove button removes its own page without selecting it', async () => {
  const page = await bookOf('ABC');
  await page.click('#grid .thumb:nth-child(3)');
  await page.hover('#grid .thumb:nth-child(1)');
  await page.click('#grid .thumb:nth-child(1) .thumb__remove');
  assert.equal(await order(page), 'BC');
  assert.equal(await selected(page), 'C');
  await page.click('#grid .thumb:nth-child(2) .thumb__remove');
  assert.equal(await order(page), 'B');
  assert.equal(await selected(page), 'B', 'removing the selected last page selects the new last page');
  await page.close();
});

test('choosing a later page as cover moves it to the front', async () => {
  const page = await bookOf('ABCD');
  await page.click('#grid .thumb:nth-child(4)');
  assert.deepEqual(await page.$$eval('#cover option', (options) => options.map((option) => option.textContent)),
    ['Page 1 (current) – A.png', 'Page 2 – B.png', 'Page 3 – C.png', 'Page 4 – D.png']);
  await page.selectOption('#cover', '2');
  assert.equal(await order(page), 'CABD');
  assert.equal(await page.$eval('#cover', (select) => select.selectedOptions[0].textContent), 'Page 1 (current) – C.png');
  assert.equal(await selected(page), 'D', 'the selection follows its page');
  await page.close();
});

/** What the grid and the information box say about covers. */
function covers(page) {
  return page.evaluate(() => ({
    badges: [...document.querySelectorAll('#grid .thumb')].map((thumb) => {
      const badge = thumb.querySelector('.thumb__badge');
      return badge ? `${badge.textContent}${thumb.classList.contains('thumb--back') ? '!' : ''}` : '';
    }).join(','),
    back: document.getElementById('sum-back').textContent,
    tip: document.getElementById('sum-back').title,
    count: document.getElementById('book-count').textContent,
    pages: document.getElementById('sum-pages').textContent,
  }));
}

test('the back cover follows the page count', async () => {
  const odd = 'With an odd page count the last page sits in the final spread instead of standing alone.';
  const cases = [
    ['A', { badges: 'Cover', back: 'None (odd count)', tip: odd, count: '1 page', pages: '1' }],
    ['AB', { badges: 'Cover,', back: 'None (odd count)', tip: odd, count: '2 pages', pages: '2' }],
    ['ABCD', { badges: 'Cover,,,Back cover!', back: 'Page 4', tip: '', count: '4 pages', pages: '4' }],
    ['ABCDE', { badges: 'Cover,,,,', back: 'None (odd count)', tip: odd, count: '5 pages', pages: '5' }],
  ];
  for (const [letters, expected] of cases) {
    const page = await bookOf(letters);
    assert.deepEqual(await covers(page), expected, letters);
    assert.equal(await page.textContent('#sum-cover'), 'Page 1');
    if (letters === 'ABCD') {
      await page.click('#grid .thumb:nth-child(2) .thumb__remove');
      assert.equal((await covers(page)).badges, 'Cover,,');
    }
    await page.close();
  }
});

test('remove buttons name the page they remove', async () => {
  const page = await bookOf('ABCDEF');
  assert.deepEqual(await page.$$eval('.thumb__remove', (buttons) => buttons.map((button) => button.getAttribute('aria-label'))), [
    'Remove cover (page 1)', 'Remove page 2', 'Remove page 3', 'Remove page 4', 'Remove page 5', 'Remove back cover (page 6)',
  ]);
  await page.close();
});

test('the title and the estimate follow the settings as they change', async () => {
  const page = await bookOf('AB');
  await page.fill('#title', '  Summer ');
  assert.equal(await page.textContent('#book-name'), 'Summer');
  await page.fill('#title', '');
  assert.equal(await page.textContent('#book-name'), 'Untitled book');

  // Both pages are the same 30 × 40 PNG, kept as it was read.
  const sources = Array(2).fill(`data:image/png;base64,${png(30, 40).toString('base64')}`);
  const base = buildBookDocument({ title: '', pages: [], ratio: 1, sound: false, poweredBy: true }).length;
  const expected = (sound, phone) => estimateSizeText(estimateTotal(base, sources, sound ? SOUND_ESTIMATE : 0), phone);
  assert.equal(await page.textContent('#sum-size'), expected(false, false));
  await page.click('label:has(#sound)');
  assert.equal(await page.textContent('#sum-size'), expected(true, false));
  await page.click('label:has(#phone)');
  assert.equal(await page.textContent('#sum-size'), expected(true, true));
  assert.match(await page.textContent('#sum-size'), /^up to \d+ KB$/);
  await page.close();
});

test('Start Over empties the book but keeps the switches', async () => {
  const page = await bookOf('AB');
  await page.fill('#title', 'Old book');
  await page.click('label:has(#sound)');
  await page.click('label:has(#powered-by)');
  await pick(page, [pngFile('C.png'), pngFile('x.txt')]);
  assert.equal((await statusOf(page)).shown, true);
  await page.click('#grid .thumb:nth-child(1)');

  await page.click('#reset');
  assert.equal(await page.isVisible('#welcome'), true);
  await pick(page, [pngFile('N.png')]);
  assert.deepEqual(await pageNames(page), ['N.png']);
  assert.equal(await page.inputValue('#title'), '');
  assert.equal(await selected(page), '');
  assert.equal(await page.isChecked('#sound'), true);
  assert.equal(await page.isChecked('#powered-by'), false);
  assert.equal(await page.isChecked('#phone'), false);
  await page.close();
});
