// Rows of the book checks for the text a book keeps from its PDFs: its
// words lie on the printed ones (judged on pixels), a drag selects them,
// pages dense with text open and turn, and the book's own search finds
// words on any page and marks them.
import assert from 'node:assert/strict';
import { GEOMETRY_WORDS } from '../../fixtures/pdf-extras.mjs';
import { BOXES, DENSE, denseWord, WORD } from './extras-book.mjs';
import { changedShare, colourBox, pixelBox } from './pixels.mjs';
import { focused, pressControl, shownBox, zoomScale } from './book-check-steps.mjs';

// Printed words are near black on a light page; the layer's words are
// painted pure red to be seen.
const isInk = (r, g, b) => Math.max(r, g, b) < 100;
const isRed = (r, g, b) => r > 200 && g < 90 && b < 90;

// Where the layer's words for `word` are drawn, within `region`: the layer
// is painted red for one screenshot.
async function layerInk(p, word, region) {
  await p.evaluate(() => {
    const style = document.createElement('style');
    style.id = 'shown-layer';
    style.textContent = '.page__text span { color: #f00 !important; }';
    document.head.appendChild(style);
  });
  const shot = await p.shot();
  await p.evaluate(() => document.getElementById('shown-layer').remove());
  assert.ok(await shownBox(p, '.page__text span', word), `the layer holds ${word}`);
  return pixelBox(shot, isRed, region);
}

// `layer` lies on `printed` within `tolerance` px (and 3 % of the word's
// width across), on the sides named.
function assertOnInk(layer, printed, tolerance, sides, what) {
  assert.ok(layer && printed, `${what}: both are on screen (${JSON.stringify({ layer, printed })})`);
  const width = printed.right - printed.left;
  const off = sides.filter((side) => Math.abs(layer[side] - printed[side]) >
    tolerance + (side === 'left' || side === 'right' ? width * 0.03 : 0));
  assert.deepEqual(off, [], `${what}: the layer's word ${JSON.stringify(layer)} lies off the printed one ${JSON.stringify(printed)}`);
}

const grow = (box, by) => ({
  left: box.left - by, top: box.top - by, width: box.right - box.left + 2 * by, height: box.bottom - box.top + 2 * by,
});

// What text layers the book has: per page, complete or not, and how many runs.
const layers = (p) => p.evaluate(() => [...document.querySelectorAll('.page__text')].map((layer) => ({
  page: [...document.querySelectorAll('#book .page')].indexOf(layer.closest('.page')),
  complete: !layer.hasAttribute('aria-busy'),
  runs: layer.getElementsByTagName('span').length,
})));

async function typeInto(p, text) {
  for (const key of text) await p.press(key);
}

const searchState = (p) => p.evaluate(() => ({
  open: !document.getElementById('search-panel').hidden,
  status: document.getElementById('search-status').textContent,
  results: [...document.querySelectorAll('.search__result')].map((button) => button.textContent),
}));

const waitForStatus = (p, status) => p.waitFor((text) => document.getElementById('search-status').textContent === text,
  status, `the search to say "${status}"`);

// The mark's box, when it is on a page on screen.
const markBox = (p) => shownBox(p, '.page__match');

// Where each book's search looks: a word, the page it is on, how the
// result names it, and the indicator there.
const SEARCHES = {
  extras: { word: 'zanzibar', page: 3, name: 'Page 3', label: '3-4/6', hash: '#page=3' },
  pdf: { word: 'Zanzibar', page: 2, name: 'Page 2', label: '1-2/2', hash: '#page=2' },
  dense: { word: denseWord(9), page: 9, name: 'Page 9', label: '9-10/10', hash: '#page=9' },
};

export const TEXT_CHECKS = [
  {
    name: 'the layer\'s words lie on the printed words at 1× and zoomed, on a /UserUnit 2 page too',
    async run({ open }) {
      for (const [index, { word }] of GEOMETRY_WORDS.entries()) {
        const p = await open('geometry', { at: index });
        await p.parkMouse();
        for (const zoomed of [false, true]) {
          if (zoomed) {
            const box = await shownBox(p, '.page__text span', word);
            await p.wheel(box.x, box.y, -300, ['Control']);
            await p.waitFor(() => document.body.classList.contains('is-zoomed'), null, 'the zoom');
            await p.parkMouse();
          }
          const scale = await zoomScale(p);
          const region = await p.evaluate((text) => {
            const span = [...document.querySelectorAll('.page__text span')].find((el) => el.textContent.startsWith(text));
            // The page as it shows, within the stage that clips a zoomed book.
            const page = span.closest('.page').getBoundingClientRect();
            const stage = document.querySelector('.stage').getBoundingClientRect();
            const left = Math.max(page.left, stage.left) + 2;
            const top = Math.max(page.top, stage.top) + 2;
            return { left, top, width: Math.min(page.right, stage.right) - 2 - left, height: Math.min(page.bottom, stage.bottom) - 2 - top };
          }, word);
          const printed = pixelBox(await p.shot(), isInk, region);
          const layer = await layerInk(p, word, region);
          assertOnInk(layer, printed, 2 * scale + 0.05 * (printed.bottom - printed.top), ['left', 'right', 'top', 'bottom'],
            `${word} at ${scale.toFixed(2)}×`);
        }
      }
    },
  },
  {
    name: 'the layer\'s words sit on the baseline and width their page paints for them, at 1× and 4×',
    async run({ open }) {
      const p = await open('extras', { at: 3 });
      await p.parkMouse();
      for (const zoomed of [false, true]) {
        const painted = colourBox(await p.shot(), BOXES.word.rgb, await p.box());
        if (zoomed) {
          await p.wheel((painted.left + painted.right) / 2, (painted.top + painted.bottom) / 2, -300, ['Control']);
          await p.waitFor(() => document.body.classList.contains('is-zoomed'), null, 'the zoom');
          await p.parkMouse();
        }
        const scale = await zoomScale(p);
        const box = colourBox(await p.shot(), BOXES.word.rgb, await p.box());
        const layer = await layerInk(p, WORD, grow(box, (box.bottom - box.top) / 2));
        // The painted box is the run's: from a font size above the baseline to the baseline.
        assertOnInk(layer, box, 2 * scale + 0.05 * (box.bottom - box.top), ['left', 'right', 'bottom'], `${WORD} at ${scale.toFixed(2)}×`);
      }
    },
  },
  {
    name: 'a mouse drag over a word selects it, also one that ends just past it, and folds nothing',
    directions: ['ltr', 'rtl'],
    async run({ open }) {
      const p = await open('extras', { at: 3 });
      const word = colourBox(await p.shot(), BOXES.word.rgb, await p.box());
      const y = (word.top + word.bottom) / 2;
      for (const [what, from, to, whole] of [
        ['within the word', word.left + 2, word.right - 2, false],
        ['to 3 px past its end', word.left + 2, word.right + 3, true],
        ['backwards to 3 px before its start', word.right - 2, word.left - 3, true],
      ]) {
        await p.evaluate(() => getSelection().removeAllRanges());
        await p.drag('mouse', [from, y], [to, y]);
        await p.parkMouse();
        assert.equal(await p.settle(), 'read', what);
        const selected = (await p.evaluate(() => String(getSelection()))).trim();
        if (whole) assert.equal(selected, WORD, what);
        else assert.ok(selected.length >= WORD.length - 2 && WORD.includes(selected), `${what}: selected "${selected}"`);
        assert.equal(await p.label(), '3-4/6', what);
      }
    },
  },
  {
    name: 'a book dense with text shows the words of the pages near those on screen only, and they follow a jump',
    async run({ open }) {
      const p = await open('dense');
      const near = (list, first, last) => list.every(({ page }) => page >= first - 2 && page <= last + 2);
      let now = await layers(p);
      assert.ok(now.length > 0 && near(now, 0, 0), `layers at the cover: ${JSON.stringify(now)}`);
      await p.turnTo(['End'], 'Back cover');
      await p.textReady();
      now = await layers(p);
      const last = DENSE.pages - 1;
      assert.ok(near(now, last, last), `layers at the back cover: ${JSON.stringify(now)}`);
      assert.deepEqual(now.find(({ page }) => page === last), { page: last, complete: true, runs: DENSE.runs });
      // The browser's own find sees the words on screen.
      const found = await p.evaluate((word) => {
        getSelection().removeAllRanges();
        return window.find(word) && getSelection().anchorNode.parentElement.closest('.page').querySelector('img').alt;
      }, denseWord(last));
      assert.equal(found, 'Back cover');
    },
  },
  {
    name: 'the search finds a word on any page; a click on its result turns there and marks it visibly',
    books: ['extras', 'pdf', 'dense'],
    directions: ['ltr', 'rtl'],
    async run({ open, book }) {
      const search = SEARCHES[book];
      const reference = await (await open(book, { hash: search.hash })).shot();
      const p = await open(book);
      await pressControl(p, 'search');
      await p.waitFor(() => document.activeElement.id === 'search-field', null, 'the search field to take the focus');
      await typeInto(p, search.word);
      // The search runs a moment after the typing stops, so a part of the
      // word typed may have shown a result already: its match must be the
      // whole word, or a search still to come would take the mark away.
      await p.waitFor((word) => document.getElementById('search-status').textContent === '1 result'
        && document.querySelector('.search__result mark')?.textContent.toLowerCase() === word.toLowerCase(),
      search.word, `the search for the whole of "${search.word}"`);
      const { results } = await searchState(p);
      assert.equal(results.length, 1);
      assert.ok(results[0].startsWith(search.name) && results[0].toLowerCase().includes(search.word.toLowerCase()), results[0]);
      const item = await shownBox(p, '.search__result');
      await p.pointer('mouse', p.tapSteps(item.x, item.y));
      await p.waitFor((text) => document.getElementById('indicator').textContent === text, search.label, 'the turn to the result');
      await p.parkMouse();
      assert.equal(await p.settle(), 'read');
      await p.waitFor(() => document.querySelector('.page__match') !== null, null, 'the match to be marked');
      assert.deepEqual([(await searchState(p)).open, await focused(p), await p.evaluate(() => location.hash)],
        [false, 'search', search.hash]);
      const mark = await markBox(p);
      const share = changedShare(reference, await p.shot(), { left: mark.left, top: mark.top, width: mark.right - mark.left, height: mark.bottom - mark.top });
      assert.ok(share > 0.3, `the match is marked on the page: ${(share * 100).toFixed(1)} % of its box changed`);
    },
  },
  {
    name: 'Ctrl+F opens the search; keys in it turn nothing, Enter goes to the match, Escape closes, a second Ctrl+F is the browser\'s',
    async run({ open }) {
      const p = await open('extras');
      await p.press('f', ['Control']);
      await p.waitFor(() => document.activeElement.id === 'search-field', null, 'Ctrl+F to open the search');
      await typeInto(p, 'nowhere');
      await waitForStatus(p, 'No results');
      for (const key of ['Home', 'ArrowLeft', ' ', 'End', 'ArrowRight', 'PageDown']) await p.press(key);
      await p.evaluate(() => { document.getElementById('search-field').value = ''; });
      // "Islands" and "Zanzibar", both on page 3, in any case.
      await typeInto(p, 'AN');
      await waitForStatus(p, '2 results');
      assert.equal(await p.label(), 'Cover', 'keys in the field turn no page');
      await p.press('ArrowDown');
      await p.press('ArrowDown');
      await p.press('ArrowUp');
      assert.equal(await focused(p), 'BUTTON');
      await p.press('ArrowUp');
      assert.equal(await focused(p), 'search-field');
      await p.press('Enter');
      await p.waitFor(() => document.getElementById('indicator').textContent === '3-4/6', null, 'Enter to turn to the first match');
      assert.equal(await focused(p), 'search');
      assert.equal((await searchState(p)).open, false);
      // Open again: the field keeps its words; a second Ctrl+F there is left to the browser.
      await p.press('f', ['Control']);
      await p.waitFor(() => document.activeElement.id === 'search-field', null, 'Ctrl+F to open the search again');
      await p.evaluate(() => window.addEventListener('keydown', (event) => {
        if (event.key === 'f') window.__secondFind = event.defaultPrevented;
      }));
      await p.press('f', ['Control']);
      await p.waitFor(() => window.__secondFind !== undefined, null, 'the second Ctrl+F');
      assert.equal(await p.evaluate(() => window.__secondFind), false);
      await p.evaluate(() => document.getElementById('search-field').focus());
      await p.press('Escape');
      await p.waitFor(() => document.getElementById('search-panel').hidden, null, 'Escape to close the search');
      assert.equal(await focused(p), 'search');
      assert.deepEqual((await p.log()).messages, [], 'Escape in the search is the search\'s');
    },
  },
  {
    name: 'search results show hostile text as text, and nothing of it runs',
    books: ['extras', 'pdf'],
    async run({ open, book }) {
      const p = await open(book);
      await p.press('f', ['Control']);
      await p.waitFor(() => document.activeElement.id === 'search-field', null, 'Ctrl+F to open the search');
      await typeInto(p, 'pwned');
      await p.waitFor(() => document.querySelectorAll('.search__result').length >= 2, null, 'the results');
      const seen = await p.evaluate(() => ({
        pwned: window.__pwned,
        excerpts: [...document.querySelectorAll('.search__excerpt')].map((excerpt) => excerpt.textContent),
        strays: document.querySelectorAll('.search__results *:not(li):not(button):not(span):not(mark)').length +
          document.querySelectorAll('.search__excerpt span, .search__excerpt mark *').length,
      }));
      assert.equal(seen.pwned, undefined);
      assert.equal(seen.strays, 0);
      assert.ok(seen.excerpts.some((text) => text.includes('<script>window.__pwned=1</script>')), seen.excerpts.join(' | '));
      assert.deepEqual((await p.log()).errors, []);
    },
  },
];
