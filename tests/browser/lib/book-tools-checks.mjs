// Rows of the book checks for the reader's tools: the page overview, go to
// page and full screen. They run on an eight-page book made with all three
// (and its right-to-left edition)
// (its small pictures in the six hues of the pages, so the grid can be
// judged on pixels), on one made with go to page alone beside the plain
// book, and inside sandboxed frames, as the editor's preview is, that do
// or do not allow full screen.
import assert from 'node:assert/strict';
import { HUES, makePages } from './book-files.mjs';
import { changedShare, colourBox } from './pixels.mjs';

const ACCENT = [113, 103, 255];
const HINT_BACKGROUND = [42, 29, 32];

/** Writes the tool books into `folder`; returns their file:// URLs by name. */
export function writeToolsBooks(folder) {
  const options = { pageCount: 8, sound: true, overview: makePages(8, 45, 60), goToPage: true, fullScreen: true };
  const tools = folder.write('tools.html', options);
  const frame = (allow) => `<!DOCTYPE html>
<html lang="en"><body style="margin:0">
<iframe src="${tools}" title="Book" sandbox="allow-scripts"${allow ? ' allowfullscreen' : ''} style="display:block;border:0;width:100vw;height:100vh"></iframe>
</body></html>`;
  return {
    tools,
    'tools-rtl': folder.write('tools-rtl.html', { ...options, rightToLeft: true }),
    gotoOnly: folder.write('goto.html', { pageCount: 8, sound: true, goToPage: true }),
    framedTools: folder.writeRaw('framed-tools.html', frame(false)),
    framedToolsAllowed: folder.writeRaw('framed-tools-allowed.html', frame(true)),
  };
}

const rectOf = (p, selector) => p.evaluate((sel) => {
  const r = document.querySelector(sel).getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height, x: r.left + r.width / 2, y: r.top + r.height / 2 };
}, selector);

const tileRects = (p) => p.evaluate(() => [...document.querySelectorAll('.overview__page')].map((tile) => {
  const t = tile.getBoundingClientRect();
  const img = tile.querySelector('img').getBoundingClientRect();
  return {
    tile: { left: t.left, top: t.top, width: t.width, height: t.height },
    picture: { left: img.left, top: img.top, width: img.width, height: img.height },
  };
}));

const overviewState = (p) => p.evaluate(() => ({
  open: !document.getElementById('overview-panel').hidden,
  focus: document.activeElement.id || document.activeElement.getAttribute('data-index'),
  current: [...document.querySelectorAll('.overview__page.is-current')].map((tile) => tile.getAttribute('data-index')),
}));

const click = async (p, selector, count = 1) => {
  const { x, y } = await rectOf(p, selector);
  await p.pointer('mouse', Array.from({ length: count }, () => p.tapSteps(x, y)).flat());
};

async function typeInto(p, text) {
  for (const key of text) await p.press(key);
}

const goto = (p) => p.evaluate(() => {
  const field = document.getElementById('goto');
  return {
    value: field.value, focused: document.activeElement === field, invalid: field.getAttribute('aria-invalid') === 'true',
    hint: document.getElementById('goto-hint').hidden ? null : document.getElementById('goto-hint').textContent,
  };
});

// The bounding box of light (text) pixels inside `rect`.
function inkBox(png, rect) {
  let box = null;
  for (let y = Math.floor(rect.top); y < Math.ceil(rect.top + rect.height); y++) {
    for (let x = Math.floor(rect.left); x < Math.ceil(rect.left + rect.width); x++) {
      const i = (y * png.width + x) * 4;
      if (png.data[i] > 150 && png.data[i + 1] > 150 && png.data[i + 2] > 150) {
        box ??= { left: x, top: y, right: x, bottom: y };
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
    }
  }
  return box;
}

// The share of pixels that differ between the text in two boxes, laid one on the other.
function inkDifference(a, boxA, b, boxB) {
  let differ = 0;
  let total = 0;
  for (let dy = 0; dy <= boxA.bottom - boxA.top; dy++) {
    for (let dx = 0; dx <= boxA.right - boxA.left; dx++) {
      const i = ((boxA.top + dy) * a.width + boxA.left + dx) * 4;
      const j = ((boxB.top + dy) * b.width + boxB.left + dx) * 4;
      total += 1;
      if (Math.abs(a.data[i] - b.data[j]) > 60) differ += 1;
    }
  }
  return differ / total;
}

export const TOOLS_CHECKS = [
  {
    name: 'the page overview shows every page\'s picture, marks the spread on screen, and a click turns there',
    directions: ['ltr', 'rtl'],
    async run({ open }) {
      const p = await open('tools', { at: 3 });
      await click(p, '#overview');
      await p.waitFor(() => document.activeElement.classList.contains('overview__page'), null, 'the overview to open');
      assert.deepEqual(await overviewState(p), { open: true, focus: '3', current: ['3', '4'] });
      // Pictures load as their tiles come into view: here, all of them.
      await p.waitFor(() => [...document.querySelectorAll('.overview__picture')].every((img) => img.getAttribute('src') &&
        img.complete && img.naturalWidth > 0), null, 'the pictures to load');
      const shot = await p.shot();
      const tiles = await tileRects(p);
      assert.equal(tiles.length, 8);
      // The grid runs the way the book reads.
      assert.equal(tiles[1].tile.left < tiles[0].tile.left, p.rtl, 'the second tile lies after the first');
      tiles.forEach(({ tile, picture }, i) => {
        // The upper half of each small picture is its page's hue.
        const upper = { ...picture, height: picture.height / 2 };
        const painted = colourBox(shot, HUES[i % HUES.length], upper);
        assert.ok(painted && (painted.right - painted.left) > picture.width * 0.6,
          `tile ${i} shows its page's picture (${JSON.stringify(painted)} in ${JSON.stringify(picture)})`);
        const marked = colourBox(shot, ACCENT, tile) !== null;
        assert.equal(marked, i === 3 || i === 4, `tile ${i} is ${marked ? '' : 'not '}marked as on screen`);
      });
      await click(p, '.overview__page[data-index="6"]');
      await p.waitFor(() => document.getElementById('indicator').textContent === '5-6/6', null, 'the turn to 5-6/6');
      assert.deepEqual((await overviewState(p)).open, false);
      assert.equal(await p.settle(), 'read');
      assert.equal(await p.evaluate(() => location.hash), '#page=5');
    },
  },
  {
    name: 'the page overview works from the keyboard: arrows and Enter turn, Escape closes, the focus comes back',
    directions: ['ltr', 'rtl'],
    async run({ open }) {
      const p = await open('tools', { at: 1 });
      await p.evaluate(() => document.getElementById('overview').focus());
      await p.press('Enter');
      await p.waitFor(() => document.activeElement.getAttribute('data-index') === '1', null, 'Enter to open on page 1');
      // No key reaches the book while the overview is open.
      await p.press('ArrowRight');
      await p.press('ArrowRight');
      await p.press('ArrowLeft');
      await p.press('ArrowRight');
      await p.waitFor(() => document.activeElement.getAttribute('data-index') === '3', null, 'the arrows to reach page 3');
      assert.equal(await p.label(), '1-2/6');
      await p.press('Enter');
      await p.waitFor(() => document.getElementById('indicator').textContent === '3-4/6', null, 'Enter to turn to 3-4/6');
      assert.deepEqual((await overviewState(p)).focus, 'overview');
      await p.settle();

      await p.press(' ');
      await p.waitFor(() => !document.getElementById('overview-panel').hidden, null, 'Space to open the overview');
      assert.deepEqual(await overviewState(p), { open: true, focus: '3', current: ['3', '4'] });
      await p.press('End');
      await p.waitFor(() => document.activeElement.getAttribute('data-index') === '7', null, 'End to reach the back cover');
      await p.press('Home');
      await p.waitFor(() => document.activeElement.getAttribute('data-index') === '0', null, 'Home to reach the cover');
      await p.press('Escape');
      await p.waitFor(() => document.getElementById('overview-panel').hidden, null, 'Escape to close the overview');
      assert.equal((await overviewState(p)).focus, 'overview');
      assert.equal(await p.label(), '3-4/6');
      assert.deepEqual((await p.log()).errors, []);
    },
  },
  {
    name: 'go to page reads as the indicator, takes a number, cover or back, and refuses anything else visibly',
    async run({ open }) {
      // Not being edited, the field reads exactly as the plain indicator does.
      const plain = await open('book', { at: 7 });
      const plainShot = await plain.shot();
      const plainInk = inkBox(plainShot, await rectOf(plain, '#indicator'));
      const p = await open('gotoOnly', { at: 7 });
      const fieldInk = inkBox(await p.shot(), await rectOf(p, '#goto'));
      assert.ok(plainInk && fieldInk, 'both show the label');
      assert.deepEqual([fieldInk.right - fieldInk.left, fieldInk.bottom - fieldInk.top],
        [plainInk.right - plainInk.left, plainInk.bottom - plainInk.top], 'the label has the same size');
      const difference = inkDifference(await p.shot(), fieldInk, plainShot, plainInk);
      assert.ok(difference < 0.05, `${(difference * 100).toFixed(1)} % of the label's pixels differ`);
      assert.equal(await p.label(), 'Back cover');

      await click(p, '#goto');
      await p.waitFor(() => document.activeElement.id === 'goto', null, 'the field to take the focus');
      assert.deepEqual(await goto(p), { value: 'back', focused: true, invalid: false, hint: null });
      // Typed over the selected text; keys in the field turn nothing.
      await typeInto(p, '3');
      await p.press('ArrowLeft');
      await p.press('Enter');
      await p.waitFor(() => document.getElementById('indicator').textContent === '3-4/6', null, 'page 3');
      await p.waitFor(() => document.activeElement.id !== 'goto', null, 'the field to give the keys back');
      assert.deepEqual(await goto(p), { value: '3-4/6', focused: false, invalid: false, hint: null });
      await p.settle();

      // As in the address, the back cover is also its own number. A double
      // click, too, leaves the entry selected to be typed over.
      for (const [typed, label, clicks] of [['COVER', 'Cover', 1], ['back', 'Back cover', 2], ['1', '1-2/6', 1],
        ['7', 'Back cover', 1], [' 6 ', '5-6/6', 1]]) {
        await click(p, '#goto', clicks);
        await p.waitFor(() => document.activeElement.id === 'goto', null, 'the field to take the focus');
        await typeInto(p, typed);
        await p.press('Enter');
        await p.waitFor((text) => document.getElementById('indicator').textContent === text, label, `"${typed}" to turn`);
        await p.settle();
      }

      const before = await p.shot();
      for (const typed of ['8', '0', 'abc', '2.5', '']) {
        // A refused entry keeps the focus, selected to be typed over; a
        // click there would only move the caret.
        if (!(await goto(p)).focused) await click(p, '#goto');
        await p.waitFor(() => document.activeElement.id === 'goto', null, 'the field to take the focus');
        await p.press('Backspace');
        await typeInto(p, typed);
        await p.press('Enter');
        await p.waitFor(() => document.getElementById('goto').getAttribute('aria-invalid') === 'true', null, `"${typed}" to be refused`);
        const state = await goto(p);
        assert.deepEqual(state, { value: typed, focused: true, invalid: true, hint: 'Type a page from 1 to 6, cover or back' }, typed);
        // Refused where the reader sees it, and the book stays where it was.
        const shot = await p.shot();
        assert.ok(colourBox(shot, HINT_BACKGROUND, await rectOf(p, '#goto-hint')), `the hint shows for "${typed}"`);
        // The hint stands over the book's lower edge; the rest must not move.
        const hint = await rectOf(p, '#goto-hint');
        const book = await p.box();
        const above = { ...book, height: hint.top - book.top };
        assert.ok(changedShare(before, shot, above) < 0.002, `"${typed}" moved the book`);
        assert.equal(await p.label(), '5-6/6');
        await p.press('Escape');
        await p.waitFor(() => document.activeElement.id !== 'goto', null, 'Escape to leave the field');
        assert.deepEqual(await goto(p), { value: '5-6/6', focused: false, invalid: false, hint: null });
      }
      assert.deepEqual((await p.log()).messages, [], 'Escape in the field asked nobody to close');
    },
  },
  {
    name: 'full screen: the button and F fill the screen with the book, and F, the button or Escape leave',
    async run({ open }) {
      const p = await open('tools', { at: 1 });
      assert.equal(await p.evaluate(() => document.getElementById('fullscreen').hidden), false);
      const state = () => p.evaluate(() => ({
        window: [innerWidth, innerHeight], screen: [screen.width, screen.height],
        pressed: document.getElementById('fullscreen').getAttribute('aria-pressed'),
      }));
      // The button follows the change event, which comes a moment after the state.
      const enter = async (how) => {
        await how();
        await p.waitFor(() => document.fullscreenElement === document.documentElement &&
          document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true', null, 'full screen');
        return state();
      };
      const leave = async (how, what) => {
        await how();
        await p.waitFor(() => document.fullscreenElement === null &&
          document.getElementById('fullscreen').getAttribute('aria-pressed') === 'false', null, `${what} to leave full screen`);
      };
      const windowed = await state();
      const now = await enter(() => p.press('f'));
      // The window takes the whole screen, and the book is laid out anew for it.
      assert.deepEqual(now.window, now.screen, `the window fills the screen: ${JSON.stringify(now)}`);
      await p.waitFor(() => {
        const stage = document.querySelector('.stage').getBoundingClientRect();
        const book = document.getElementById('book').getBoundingClientRect();
        const fits = (side) => Math.abs(book[side] - (stage[side] - 24)) <= 1;
        return stage.width === innerWidth && (fits('width') || fits('height'));
      }, null, 'the book to fill the stage of the full screen');
      const b = await p.box();
      const shot = await p.shot();
      assert.equal(shot.width, now.screen[0]);
      const upperLeft = colourBox(shot, HUES[1], { left: b.left, top: b.top, width: b.width / 2, height: b.height / 2 });
      assert.ok(upperLeft && upperLeft.right - upperLeft.left > b.width / 2 * 0.8,
        `the left page is drawn at the book's new size (${JSON.stringify(upperLeft)} in ${JSON.stringify(b)})`);
      await leave(() => p.press('f'), 'F');
      assert.deepEqual((await state()).window, windowed.window, 'the window has its size back');
      await enter(() => click(p, '#fullscreen'));
      await leave(() => click(p, '#fullscreen'), 'the button');
      await enter(() => p.press('F', ['Shift']));
      await leave(() => p.press('Escape'), 'Escape');
      assert.equal(await p.label(), '1-2/6');
      assert.deepEqual((await p.log()).errors, []);
    },
  },
  {
    name: 'a framed book offers full screen only where its frame allows it',
    async run({ open }) {
      for (const [name, shown] of [['framedTools', false], ['framedToolsAllowed', true]]) {
        const p = await open(name, { framed: true });
        const frame = await p.waitFor(() => window.__book.frame && window.__book.frame.fullScreenButton !== undefined &&
          window.__book.frame, null, 'the framed book to report');
        assert.equal(frame.fullScreenButton, shown ? 'shown' : 'hidden', name);
        await p.close();
      }
    },
  },
];
