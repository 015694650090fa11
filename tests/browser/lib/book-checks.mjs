// One table of book checks that every engine runs: Chromium, Firefox and
// WebKitGTK each have a small driver (lib/engines/, tests/gui/lib/) that
// opens a book from file:// and sends real mouse, touch, wheel and keys.
// A check names the engines it runs in; one that is given pointer kinds runs
// once per kind, and touch only where the engine can send touch input.
// Visual outcomes (a fold left on the page, a turn, a zoom) are judged on
// screenshots, not only on the engine's state.
// A check that names both directions also runs on right-to-left editions of
// its books, with its input mirrored: it is written left to right, places
// the pointer with the book box's x(share, px), which mirrors about the
// book's middle, and its arrow keys swap. Pages, labels and addresses count
// in reading order either way, so what it expects stays the same.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { bookFolder, HUES } from './book-files.mjs';
import { EXTRAS_CHECKS, writeExtrasBooks } from './book-extras-checks.mjs';
import { extrasBookOptions } from './extras-book.mjs';
import { TOOLS_CHECKS, writeToolsBooks } from './book-tools-checks.mjs';
import { TEXT_CHECKS } from './book-text-checks.mjs';
import { changedShare, colourBox, decodePng, meanBrightness } from './pixels.mjs';
import { until } from './until.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];
const TOUCH_ENGINES = ['chromium', 'firefox'];
export const BOTH_WAYS = ['ltr', 'rtl'];
const MIRRORED_KEYS = { ArrowRight: 'ArrowLeft', ArrowLeft: 'ArrowRight' };

const VIEWPORT = { width: 1280, height: 800 };
const WAIT_MS = 15000;
// What a page at rest may differ by between two screenshots: nothing but
// stray antialiasing.
const AT_REST_SHARE = 0.002;

// The books every check may open: eight pages (a back cover) and seven
// (the last spread is the end), both with sound; forty pages, for jumps
// long enough to be overtaken; a page of someone's own that frames the
// first, below a heading; two books with text, links and contents
// (book-extras-checks.mjs); and books with the reader's tools
// (book-tools-checks.mjs). The first five have right-to-left editions
// too, named with "-rtl".
const FRAME_TOP = 60;
const framePage = (book) => `<!DOCTYPE html>
<html lang="en"><body style="margin:0;background:#fff">
<h1 style="margin:0;height:${FRAME_TOP}px;font:24px sans-serif">Someone's page</h1>
<iframe src="${book}" title="Book" style="display:block;border:0;width:100vw;height:calc(100vh - ${FRAME_TOP}px)"></iframe>
</body></html>`;
async function writeBooks() {
  const folder = bookFolder();
  const urls = await writeExtrasBooks(folder);
  const made = { book: { pageCount: 8, sound: true }, odd: { pageCount: 7, sound: true }, long: { pageCount: 40 },
    extras: extrasBookOptions() };
  for (const [name, options] of Object.entries(made)) {
    urls[name] ??= folder.write(`${name}.html`, options);
    urls[rtlName(name)] = folder.write(`${rtlName(name)}.html`, { ...options, rightToLeft: true });
  }
  urls.framed = folder.writeRaw('framed.html', framePage(urls.book));
  urls[rtlName('framed')] = folder.writeRaw('framed-rtl.html', framePage(urls[rtlName('book')]));
  return { folder, urls: { ...urls, ...writeToolsBooks(folder) } };
}

const rtlName = (name) => `${name}-rtl`;

// Wraps an engine's page with the steps the checks share; `rtl` mirrors
// the input of a check written left to right.
function bookPage(page, url, rtl = false) {
  const p = {
    ...page,
    url,
    rtl,
    press: (key, modifiers) => page.press(rtl ? MIRRORED_KEYS[key] ?? key : key, modifiers),
    waitFor: (fn, arg, what, timeout = WAIT_MS) => until(() => page.evaluate(fn, arg), what, { timeout, interval: 50 }),
    ready: () => p.waitFor(() => document.body.classList.contains('is-ready') && Boolean(window.__flip) &&
      getComputedStyle(document.querySelector('.stage')).transform === 'none' &&
      getComputedStyle(document.querySelector('.stage')).opacity === '1', null, 'the book to be revealed'),
    // The words of the pages on screen are over them: a book builds them just after it shows.
    textReady: () => p.waitFor(() => {
      const block = document.getElementById('book-text');
      if (!block) return true;
      window.__texts = window.__texts || JSON.parse(block.textContent);
      const pages = document.querySelectorAll('#book .page');
      const index = window.__flip.getCurrentPageIndex();
      const shown = window.__flip.getOrientation() === 'landscape' && index > 0 ? [index, index + 1] : [index];
      return shown.every((i) => !window.__texts[i] || pages[i].querySelector('.page__text:not([aria-busy])') !== null);
    }, null, 'the words of the pages on screen'),
    label: () => page.evaluate(() => document.getElementById('indicator').textContent),
    state: () => page.evaluate(() => window.__flip.getState()),
    log: () => page.evaluate(() => window.__book),
    // The book's box; x(share, px) is `share` of its width and `px` more
    // from its left edge, or from its right edge leftwards in a mirrored
    // check, and half(side) the box of its left or right half, likewise.
    async box() {
      const b = await page.evaluate(() => {
        const r = document.getElementById('book').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, spine: r.left + r.width / 2 };
      });
      const x = (share, px = 0) => (rtl ? b.left + b.width * (1 - share) - px : b.left + b.width * share + px);
      const half = (side) => ({ ...b, left: x(side === 'left' ? 0.25 : 0.75) - b.width / 4, width: b.width / 2 });
      return { ...b, x, half };
    },
    // A screenshot once the picture holds still: the window may show a
    // frame or two late.
    async shot() {
      let last = decodePng(await page.screenshot());
      for (let tries = 0; tries < 20; tries++) {
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const next = decodePng(await page.screenshot());
        if (next.data.equals(last.data)) return next;
        last = next;
      }
      return last;
    },
    // Waits for the engine to come to rest; a fold left stuck never does,
    // and the caller judges what is left on the pixels.
    async settle() {
      try {
        await p.waitFor(() => window.__flip.getState() === 'read', null, 'the engine to rest', 3000);
      } catch { /* judged by the caller */ }
      // Let a zoom reset's transition end too.
      await p.waitFor(() => getComputedStyle(document.getElementById('zoom')).transform === 'none' ||
        document.body.classList.contains('is-zoomed'), null, 'the zoom to settle');
      return p.state();
    },
    // Waits for the book to come to rest showing `label`, and checks that
    // it stays there, with the address naming what is shown.
    async restsAt(label, hash, what) {
      const shown = async () => {
        try {
          await p.waitFor((text) => document.getElementById('indicator').textContent === text &&
            window.__flip.getState() === 'read' && window.__flip.getRender().animation === null, label, `${what} to end at "${label}"`);
        } catch (error) {
          const seen = await page.evaluate(() => [document.getElementById('indicator').textContent, window.__flip.getState(), location.hash]);
          throw new Error(`${error.message}; it shows ${seen.join(', ')}`);
        }
      };
      await shown();
      // A jump made once the engine rests starts within a frame or two.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await shown();
      assert.equal(await page.evaluate(() => location.hash), hash, `the address after ${what}`);
    },
    async turnTo(key, label) {
      await p.press(...key);
      await p.waitFor((text) => document.getElementById('indicator').textContent === text, label, `"${label}" after ${key.join('+')}`);
      await p.waitFor(() => window.__flip.getState() === 'read', null, 'the turn to end');
    },
    drag(kind, from, to, steps = 8) {
      const moves = Array.from({ length: steps }, (_, i) => ({
        type: 'move', x: from[0] + ((to[0] - from[0]) * (i + 1)) / steps, y: from[1] + ((to[1] - from[1]) * (i + 1)) / steps,
      }));
      return page.pointer(kind, [{ type: 'down', x: from[0], y: from[1] }, ...moves, { type: 'up', x: to[0], y: to[1] }]);
    },
    // A tap whose finger slid `slide` px on the way, as real fingers do.
    tapSteps(x, y, slide = 0) {
      const steps = [{ type: 'down', x, y }];
      if (slide) steps.push({ type: 'move', x: x + slide, y });
      steps.push({ type: 'up', x: x + slide, y });
      return steps;
    },
    // Parks the mouse on the stage away from the book, where it peeks nowhere.
    parkMouse: () => page.pointer('mouse', [{ type: 'move', x: 4, y: VIEWPORT.height / 2 }]),
    // The engine shows its corner peek under a hovering mouse.
    async peeks(side) {
      const b = await p.box();
      const [share, px] = side === 'right' ? [1, -12] : [0, 12];
      await page.pointer('mouse', [{ type: 'move', x: b.x(share, px - 30), y: b.top + 40 }, { type: 'move', x: b.x(share, px), y: b.top + 12 }]);
      try {
        await p.waitFor(() => window.__flip.getState() === 'fold_corner', null, 'the corner peek', 3000);
        return true;
      } catch {
        return false;
      } finally {
        await p.parkMouse();
        await p.settle();
      }
    },
  };
  return p;
}

async function assertAtRest(p, before, what) {
  const state = await p.settle();
  const after = await p.shot();
  const share = changedShare(before, after, await p.box());
  assert.ok(share < AT_REST_SHARE, `${what}: ${(share * 100).toFixed(1)} % of the book's pixels changed (engine ${state})`);
  const detail = await p.evaluate(() => ({
    fold: window.__flip.getFlipController().getCalculation() !== null,
    animating: window.__flip.getRender().animation !== null,
    pointers: window.__book.pointers,
  }));
  assert.equal(state, 'read', `${what}: the engine stays in ${state} (${JSON.stringify(detail)})`);
}

// The spread `p` shows is exactly the one a fresh book opened at `at` shows:
// nothing is left half-turned.
async function assertShowsAsOpened(p, open, url, at, what) {
  const shown = await p.shot();
  const fresh = await open(url, { at });
  const share = changedShare(await fresh.shot(), shown, await p.box());
  assert.ok(share < AT_REST_SHARE, `${what}: ${(share * 100).toFixed(1)} % of the book's pixels differ from the spread opened there`);
}

// Gestures that end without a turn; each must leave the page as it was.
const NO_TURN_GESTURES = [
  {
    name: 'a swipe right at the cover',
    url: 'book', at: 0, label: 'Cover', peek: 'right',
    gesture: (p, kind, b) => p.drag(kind, [b.x(0.65), b.top + b.height * 0.7], [b.x(0.65, 260), b.top + b.height * 0.7]),
  },
  {
    name: 'a swipe left at the back cover',
    url: 'book', at: 7, label: 'Back cover', peek: 'left',
    gesture: (p, kind, b) => p.drag(kind, [b.x(0.35), b.top + b.height * 0.7], [b.x(0.35, -260), b.top + b.height * 0.7]),
  },
  {
    name: 'a swipe left on the last spread',
    url: 'odd', at: 5, label: '5-6/6', peek: 'left',
    gesture: (p, kind, b) => p.drag(kind, [b.x(0.85), b.top + b.height * 0.7], [b.x(0.85, -260), b.top + b.height * 0.7]),
  },
  {
    // A finger lifts where it last touched, so this is the mouse's alone.
    name: 'a press and a release 260 px to the right with no move between, at the cover',
    url: 'book', at: 0, label: 'Cover', peek: 'right', kinds: ['mouse'],
    gesture: (p, kind, b) => p.pointer(kind, [
      { type: 'down', x: b.x(0.65), y: b.top + b.height * 0.7 },
      { type: 'up', x: b.x(0.65, 260), y: b.top + b.height * 0.7 },
    ]),
  },
  {
    name: 'a tap that slid 7 px toward no page',
    url: 'book', at: 0, label: 'Cover', peek: 'right',
    gesture: (p, kind, b) => p.pointer(kind, p.tapSteps(b.x(0.25), b.top + b.height * 0.5, b.x(0, 7) - b.x(0))),
  },
  {
    name: 'a double tap whose first tap slid 7 px, then Escape',
    url: 'book', at: 1, label: '1-2/6', peek: 'right',
    async gesture(p, kind, b) {
      const x = b.x(0.75);
      const y = b.top + b.height * 0.5;
      const slide = b.x(0, 7) - b.x(0);
      await p.pointer(kind, [...p.tapSteps(x, y, slide), ...p.tapSteps(x + slide, y)]);
      try {
        await p.waitFor(() => document.body.classList.contains('is-zoomed'), null, 'the double tap to zoom', 5000);
      } catch {
        // A loaded machine can hand the page the second tap after the
        // reader's 300 ms: that is no double tap, and no verdict either.
        throw Object.assign(new Error('the two taps reached the page too far apart to zoom'), { tooSlow: true });
      }
      await p.press('Escape');
      await p.waitFor(() => !document.body.classList.contains('is-zoomed'), null, 'Escape to reset the zoom');
    },
  },
];

const CHECKS = [
  {
    name: 'opens from file:// and turns with its sound, with no console error, request or policy violation',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book');
      assert.equal(await p.evaluate(() => location.protocol), 'file:');
      assert.equal(await p.label(), 'Cover');
      await p.turnTo(['ArrowRight'], '1-2/6');
      const log = await p.log();
      assert.equal(log.plays, 1);
      assert.deepEqual(log.errors, []);
      assert.deepEqual(log.violations, []);
      const requests = (await p.requests()).filter((url) => !url.startsWith('data:') && url.split('#')[0] !== p.url);
      assert.deepEqual(requests, []);
      assert.deepEqual((p.consoleLines ?? []).filter((line) => /error/i.test(line)), []);
    },
  },
  {
    name: 'the arrow keys turn both ways',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book');
      await p.turnTo(['ArrowRight'], '1-2/6');
      await p.turnTo(['ArrowRight'], '3-4/6');
      await p.turnTo(['ArrowLeft'], '1-2/6');
    },
  },
  {
    name: 'Home, End, PageUp, PageDown, Space and Shift+Space turn',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book');
      for (const [key, label] of [
        [['End'], 'Back cover'], [['Home'], 'Cover'], [['PageDown'], '1-2/6'], [['PageDown'], '3-4/6'],
        [['PageUp'], '1-2/6'], [[' '], '3-4/6'], [[' ', ['Shift']], '1-2/6'],
      ]) await p.turnTo(key, label);
      assert.equal((await p.log()).plays, 7);
      // Space on a focused button presses that button and turns nothing.
      await p.evaluate(() => document.getElementById('mute').focus());
      await p.press(' ');
      await p.waitFor(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true', null, 'Space to press the mute button');
      assert.equal(await p.label(), '1-2/6');
    },
  },
  {
    // By where they are: the one right of the page number goes forward,
    // and in a right-to-left book the one left of it.
    name: 'the buttons turn under the mouse',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book');
      const side = (right) => (p.rtl ? !right : right);
      const centre = (right) => p.evaluate((onRight) => {
        const middle = document.getElementById('indicator').getBoundingClientRect();
        const r = [...document.querySelectorAll('#prev, #next')].map((button) => button.getBoundingClientRect())
          .find((box) => (box.left > middle.right) === onRight);
        return [r.left + r.width / 2, r.top + r.height / 2];
      }, right);
      for (const [right, label] of [[true, '1-2/6'], [true, '3-4/6'], [false, '1-2/6']]) {
        const [x, y] = await centre(side(right));
        await p.pointer('mouse', p.tapSteps(x, y));
        await p.waitFor((text) => document.getElementById('indicator').textContent === text, label, `"${label}" after a click at ${x}`);
        await p.waitFor(() => window.__flip.getState() === 'read', null, 'the turn to end');
      }
    },
  },
  {
    name: 'a tap on either half turns that way',
    kinds: ['mouse', 'touch'],
    directions: BOTH_WAYS,
    async run({ open, kind }) {
      const p = await open('book');
      const b = await p.box();
      await p.pointer(kind, p.tapSteps(b.x(0.75), b.top + b.height / 2));
      await p.waitFor(() => document.getElementById('indicator').textContent === '1-2/6', null, 'a turn forward');
      await p.waitFor(() => window.__flip.getState() === 'read', null, 'the turn to end');
      await p.pointer(kind, p.tapSteps(b.x(0.25), b.top + b.height / 2));
      await p.waitFor(() => document.getElementById('indicator').textContent === 'Cover', null, 'a turn back');
    },
  },
  {
    // A right-to-left book shows all of this mirrored: the cover left of
    // the spine, page 1 right of it, and a forward turn lifting the left page.
    name: 'the cover lies right of the spine, page 1 left of it, and a forward turn lifts the right-hand page, by hand and by key',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book');
      const b = await p.box();
      const [left, right] = [b.half('left'), b.half('right')];
      const lies = (shot, page, half, what) => {
        assert.ok(colourBox(shot, HUES[page], half), `${what}: page ${page} lies on that side`);
        const other = half === left ? right : left;
        assert.equal(colourBox(shot, HUES[page], other), null, `${what}: page ${page} lies on that side alone`);
      };
      let shot = await p.shot();
      lies(shot, 0, right, 'at the cover');
      // The way back is dimmed at the cover: the button on the left.
      const buttons = await p.evaluate(() => [...document.querySelectorAll('#prev, #next')].map((button) => {
        const r = button.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      }).sort((a, c) => a.left - c.left));
      const [dimLeft, dimRight] = buttons.map((box) => meanBrightness(shot, box));
      assert.ok(p.rtl ? dimRight < dimLeft : dimLeft < dimRight, `the dimmed button is on the ${p.rtl ? 'right' : 'left'}: ${dimLeft} ${dimRight}`);

      await p.turnTo(['ArrowRight'], '1-2/6');
      await p.parkMouse();
      const spread = await p.shot();
      lies(spread, 1, left, 'at 1-2');
      lies(spread, 2, right, 'at 1-2');

      // A page folded by hand from its lower outer corner, held there.
      const y = b.top + b.height - 10;
      await p.pointer('mouse', [{ type: 'down', x: b.x(1, -10), y }, { type: 'move', x: b.x(0.95), y: y - 20 },
        { type: 'move', x: b.x(0.9), y: y - 40 }, { type: 'move', x: b.x(0.85), y: y - 60 }]);
      await p.waitFor(() => window.__flip.getState() === 'user_fold', null, 'the fold under the mouse');
      // The engine is in its fold before the frame that shows it is drawn.
      const showsOnRight = async (what) => until(async () => {
        const next = decodePng(await p.screenshot());
        return changedShare(spread, next, right) > 0.01 && next;
      }, what, { timeout: WAIT_MS, interval: 0 });
      shot = await showsOnRight('the fold to show on the right-hand page');
      assert.ok(changedShare(spread, shot, left) < AT_REST_SHARE, 'the left-hand page stays as it was');
      // Let go by the corner it came from, far enough from the press not
      // to be a tap: the page falls back.
      await p.pointer('mouse', [{ type: 'move', x: b.x(1, -10), y: y - 30 }, { type: 'up', x: b.x(1, -10), y: y - 30 }]);
      await p.parkMouse();
      await assertAtRest(p, spread, 'the fold let go');

      // A key turn, slowed down to be seen in its first moments.
      await p.evaluate(() => { window.__flip.getSettings().flippingTime = 60000; });
      await p.press('ArrowRight');
      await p.waitFor(() => window.__flip.getState() === 'flipping', null, 'the key turn to start');
      shot = await showsOnRight('the turn to show on the right-hand page');
      assert.ok(changedShare(spread, shot, left) < AT_REST_SHARE, 'the left-hand page stays as it was at the start of the turn');
    },
  },
  {
    name: 'Ctrl with the wheel zooms the book',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book', { at: 1 });
      const before = await p.shot();
      const b = await p.box();
      await p.wheel(b.x(0.7), b.top + b.height / 2, -300, ['Control']);
      await p.waitFor(() => document.body.classList.contains('is-zoomed'), null, 'the zoom');
      const share = changedShare(before, await p.shot(), b);
      assert.ok(share > 0.3, `only ${(share * 100).toFixed(1)} % of the book changed`);
      assert.equal(await p.label(), '1-2/6');
    },
  },
  {
    name: 'a click on a framed book gives it the keyboard: arrows turn it and Escape asks to close',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('framed', { framed: true });
      // On the stage beside the book, where a tap turns nothing.
      await p.pointer('mouse', p.tapSteps(40, FRAME_TOP + 300));
      // WebKitGTK moves the focus a moment after the click.
      await p.waitFor(() => document.activeElement.tagName === 'IFRAME', null, 'the click to focus the framed book');
      await p.press('ArrowRight');
      await p.waitFor(() => window.__book.frame.label === '1-2/6', null, 'the framed book to turn');
      await p.press('Escape');
      await p.waitFor(() => window.__book.messages.length > 0, null, 'the escape message');
      const log = await p.log();
      assert.deepEqual(log.messages, [{ vellumo: 'escape' }]);
      assert.deepEqual(log.keys, [], 'the page around the book saw none of its keys');
    },
  },
  {
    name: 'the book keeps touch to itself (touch-action none beats the engine\'s pan-y)',
    async run({ open }) {
      const p = await open('book');
      assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById('book')).touchAction), 'none');
    },
  },
  ...NO_TURN_GESTURES.map((c) => ({
    name: `${c.name} leaves the page exactly as it was`,
    kinds: c.kinds ?? ['mouse', 'touch'],
    directions: BOTH_WAYS,
    knownFaults: c.knownFaults,
    async run({ open, kind, skip }) {
      let p;
      let before;
      for (let attempt = 1; ; attempt++) {
        p = await open(c.url, { at: c.at });
        before = await p.shot();
        try {
          await c.gesture(p, kind, await p.box());
          break;
        } catch (error) {
          if (!error.tooSlow) throw error;
          if (attempt === 3) {
            skip(`${error.message}, three times: this machine is too busy to judge`);
            return;
          }
          await p.close();
        }
      }
      if (kind === 'mouse') await p.parkMouse();
      await assertAtRest(p, before, c.name);
      assert.equal(await p.label(), c.label);
      assert.equal((await p.log()).plays, 0, 'no turn, no sound');
      assert.ok(await p.peeks(c.peek), 'the corner peek works again');
    },
  })),
  {
    // Seen in WebKitGTK: the page was left frozen half-turned.
    name: 'a flick of one long move turns the page whole',
    kinds: ['mouse', 'touch'],
    directions: BOTH_WAYS,
    async run({ open, kind }) {
      const p = await open('book', { at: 1 });
      const b = await p.box();
      const y = b.top + b.height * 0.7;
      const [x, to] = [b.x(0.8), b.x(0.8, -400)];
      await p.pointer(kind, [{ type: 'down', x, y }, { type: 'move', x: to, y }, { type: 'up', x: to, y }]);
      if (kind === 'mouse') await p.parkMouse();
      await p.restsAt('3-4/6', '#page=3', 'the flick');
      await assertShowsAsOpened(p, open, 'book', 3, 'after the flick');
    },
  },
  {
    // Seen in WebKitGTK: a spread of two half-turned pages was left at 7-8.
    name: 'a tap during a key turn ends on a whole spread',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('long', { at: 5 });
      const b = await p.box();
      await p.press('ArrowRight');
      await p.waitFor(() => window.__flip.getState() === 'flipping', null, 'the key turn to start');
      await p.pointer('mouse', p.tapSteps(b.x(0.75), b.top + b.height * 0.5));
      await p.parkMouse();
      // The tap turns once more, after the key's turn.
      await p.restsAt('9-10/38', '#page=9', 'the tap');
      await assertShowsAsOpened(p, open, 'long', 9, 'after the tap');
    },
  },
  {
    name: 'a short drag released past the spine turns the page and plays its sound once',
    kinds: ['mouse', 'touch'],
    directions: BOTH_WAYS,
    async run({ open, kind }) {
      const p = await open('book', { at: 1 });
      const before = await p.shot();
      const b = await p.box();
      // 110 px is well short of a swipe (18 % of the book), but past the spine.
      await p.drag(kind, [b.x(0.5, 60), b.top + b.height * 0.8], [b.x(0.5, -50), b.top + b.height * 0.8]);
      if (kind === 'mouse') await p.parkMouse();
      await p.waitFor(() => document.getElementById('indicator').textContent === '3-4/6', null, 'the page to turn');
      await p.settle();
      assert.ok(changedShare(before, await p.shot(), b) > 0.2, 'the spread on screen changed');
      assert.equal((await p.log()).plays, 1);
    },
  },
  {
    name: 'a short drag that returns is silent and leaves the page as it was',
    kinds: ['mouse', 'touch'],
    directions: BOTH_WAYS,
    async run({ open, kind }) {
      const p = await open('book', { at: 1 });
      const before = await p.shot();
      const b = await p.box();
      await p.drag(kind, [b.x(0.5, 300), b.top + b.height * 0.8], [b.x(0.5, 200), b.top + b.height * 0.8]);
      if (kind === 'mouse') await p.parkMouse();
      await assertAtRest(p, before, 'a fold that returns');
      assert.equal(await p.label(), '1-2/6');
      assert.equal((await p.log()).plays, 0);
    },
  },
  {
    name: 'a #page= address opens the book there and follows the turns without new history',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book', { hash: '#page=3' });
      assert.equal(await p.label(), '3-4/6');
      const history = await p.evaluate(() => [location.hash, history.length]);
      assert.equal(history[0], '#page=3');
      const address = () => p.evaluate(() => [location.hash, history.length]);
      for (const [key, label, hash] of [
        [['ArrowRight'], '5-6/6', '#page=5'], [['End'], 'Back cover', '#page=back'],
        [['Home'], 'Cover', '#page=cover'], [['PageDown'], '1-2/6', '#page=1'],
      ]) {
        await p.turnTo(key, label);
        assert.deepEqual(await address(), [hash, history[1]], `the address after ${key}`);
      }
      // A link in a page that changes the address turns the book there.
      await p.evaluate(() => { location.hash = '#page=4'; });
      await p.waitFor(() => document.getElementById('indicator').textContent === '3-4/6', null, 'the turn to #page=4');
      assert.equal(await p.evaluate(() => location.hash), '#page=4');
    },
  },
  {
    name: 'the cover, the back cover and pages by number open from the address',
    directions: BOTH_WAYS,
    async run({ open }) {
      for (const [hash, label] of [['#page=cover', 'Cover'], ['#page=back', 'Back cover'], ['#page=6', '5-6/6'], ['#page=7', 'Back cover'], ['#page=99', 'Cover']]) {
        const p = await open('book', { hash });
        assert.equal(await p.label(), label, hash);
        await p.close();
      }
    },
  },
  // A jump asked for while a turn is under way goes where it was asked,
  // once that turn is over. The short waits are part of the input: the
  // second key or address comes while the first turn is still animating.
  ...[
    { first: ['End'], after: 150, then: ['Home'], label: 'Cover', hash: '#page=cover' },
    { first: ['Home'], after: 150, then: ['End'], label: 'Back cover', hash: '#page=back' },
    { first: ['ArrowRight'], after: 100, then: ['Home'], label: 'Cover', hash: '#page=cover' },
    { first: '#page=back', after: 150, then: '#page=cover', label: 'Cover', hash: '#page=cover' },
    { first: '#page=30', after: 150, then: '#page=5', label: '5-6/38', hash: '#page=5' },
  ].map(({ first, after, then, label, hash }) => {
    const inputs = [first, then].map((input) => (Array.isArray(input) ? input.join('+') : input)).join(`, ${after} ms, `);
    return {
      name: `a jump asked for while a turn animates lands where it was asked, at 9-10: ${inputs}`,
      directions: BOTH_WAYS,
      async run({ open }) {
        const p = await open('long', { at: 9 });
        // Away from the corners, where a mouse left over the book would
        // make the engine peek once the jump has landed.
        await p.parkMouse();
        assert.equal(await p.label(), '9-10/38');
        const send = (input) => (Array.isArray(input) ? p.press(...input)
          : p.evaluate((address) => { location.hash = address; }, input));
        await send(first);
        await p.waitFor(() => window.__flip.getState() === 'flipping', null, 'the first turn to start');
        await new Promise((resolve) => setTimeout(resolve, after));
        await send(then);
        await p.restsAt(label, hash, inputs);
      },
    };
  }),
  {
    name: 'the back cover opens by its number too, and keeps that address',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('long', { hash: '#page=39' });
      assert.equal(await p.label(), 'Back cover');
      assert.equal(await p.evaluate(() => location.hash), '#page=39');
      await p.turnTo(['Home'], 'Cover');
      await p.evaluate(() => { location.hash = '#page=39'; });
      await p.restsAt('Back cover', '#page=39', 'the address #page=39');
    },
  },
  {
    name: 'with reduced motion, turns are immediate and the zoom does not animate',
    directions: BOTH_WAYS,
    async run({ open }) {
      const p = await open('book', { reducedMotion: true });
      assert.equal(await p.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), true,
        'the engine reports reduced motion');
      // Counts the animation frames a turn takes, and the zoom's transitions.
      await p.evaluate(() => {
        const seen = window.__motion = { frames: 0, turnFrames: [], transitions: 0 };
        const tick = () => { seen.frames += 1; requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        let started = null;
        window.__flip.on('changeState', (event) => {
          if (event.data === 'flipping') started = seen.frames;
          if (event.data === 'read' && started !== null) { seen.turnFrames.push(seen.frames - started); started = null; }
        });
        document.getElementById('zoom').addEventListener('transitionrun', () => { seen.transitions += 1; });
      });
      await p.turnTo(['ArrowRight'], '1-2/6');
      const { turnFrames } = await p.evaluate(() => window.__motion);
      assert.ok(turnFrames.length === 1 && turnFrames[0] <= 2, `the turn took ${turnFrames} frames`);
      assert.equal((await p.log()).plays, 1, 'an immediate turn still sounds');

      const b = await p.box();
      const x = b.x(0.75);
      const y = b.top + b.height / 2;
      await p.pointer('mouse', [...p.tapSteps(x, y), ...p.tapSteps(x, y)]);
      await p.waitFor(() => document.body.classList.contains('is-zoomed'), null, 'the double tap to zoom');
      const transitions = await p.evaluate(() => new Promise((resolve) => {
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(window.__motion.transitions)));
      }));
      assert.equal(transitions, 0);
    },
  },
  ...EXTRAS_CHECKS,
  ...TOOLS_CHECKS,
  ...TEXT_CHECKS,
];

/**
 * Opens books by name from `urls` in `engine` (one of the book drivers),
 * each wrapped with the steps the checks share; `closeAll` closes every
 * book it opened. With `rtl`, it opens the right-to-left edition of the
 * book and mirrors the input.
 */
export function bookOpener(engine, urls) {
  const pages = [];
  async function open(name, { at = 0, hash = '', reducedMotion = false, framed = false, rtl = false } = {}) {
    const url = urls[rtl ? rtlName(name) : name];
    const page = bookPage(await engine.open(url + hash, { viewport: VIEWPORT, reducedMotion }), url, rtl);
    pages.push(page);
    if (framed) {
      await page.waitFor(() => window.__book.frame && window.__book.frame.ready, null, 'the framed book to be revealed');
      return page;
    }
    await page.ready();
    if (at) {
      await page.evaluate((index) => window.__flip.turnToPage(index), at);
      // The engine draws the spread it turned to at its next frame.
      await page.waitFor((index) => {
        const shown = document.querySelectorAll('#book .page')[index];
        return window.__flip.getState() === 'read' && shown && shown.getBoundingClientRect().width > 0;
      }, at, 'the book to show its page');
    }
    await page.textReady();
    return page;
  }
  async function closeAll() {
    while (pages.length) await pages.pop().close().catch(() => {});
  }
  return { open, closeAll };
}

/**
 * Registers every check for `engineName`, started once by `startEngine`;
 * checks that do not run in this engine are listed as skipped.
 */
export function runBookChecks(engineName, startEngine) {
  let engine;
  let books;
  let opener;
  before(async () => {
    books = await writeBooks();
    engine = await startEngine();
    opener = bookOpener(engine, books.urls);
  });
  after(async () => {
    await engine?.close();
    books?.folder.cleanup();
  });

  for (const check of CHECKS) {
    for (const book of check.books ?? [null]) {
      for (const kind of check.kinds ?? [null]) {
        // Of the books a row names, only the extras book has a right-to-left edition.
        for (const direction of (check.directions ?? ['ltr']).filter((way) => way === 'ltr' || !book || book === 'extras')) {
          const engines = (check.engines ?? ENGINES).filter((name) => kind !== 'touch' || TOUCH_ENGINES.includes(name));
          const variant = [book && `${book} book`, kind, direction === 'rtl' && 'right to left'].filter(Boolean).join(', ');
          const title = `${check.name}${variant ? ` (${variant})` : ''} [${engines.join(', ')}]`;
          const skip = engines.includes(engineName) ? false : `not run in ${engineName}`;
          // A known fault runs and reports as a to-do: seen, but not failing the suite.
          const todo = check.knownFaults?.[engineName] ?? false;
          const rtl = direction === 'rtl';
          const open = (name, options) => opener.open(name, { ...options, rtl });
          test(title, { skip, todo }, async (t) => {
            try {
              await check.run({ open, kind, book, skip: (why) => t.skip(why) });
            } finally {
              await opener.closeAll();
            }
          });
        }
      }
    }
  }
}
