// The book checks' driver for Chromium: Debian's Chromium through
// playwright-core, with mouse and keys from Playwright and touch sent as real
// touch input over the DevTools protocol.
import { launchChromium } from '../chromium.mjs';
import { WATCH_BOOK_SOURCE } from './watch.mjs';

const KEY_NAMES = { ' ': 'Space' };
const MOVE_PAUSE_MS = 16;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The protocol leaves counting clicks to its caller: a press soon after
// the last, near it, is its second (or third) click, as the desktop counts
// them (GTK's 400 ms and 5 px), so that a double click is one.
const DOUBLE_CLICK_MS = 400;
const DOUBLE_CLICK_PX = 5;
function clickCounter() {
  let last = { at: -Infinity, x: 0, y: 0 };
  return {
    count: 0,
    press(x, y) {
      const now = Date.now();
      const near = Math.abs(x - last.x) <= DOUBLE_CLICK_PX && Math.abs(y - last.y) <= DOUBLE_CLICK_PX;
      this.count = near && now - last.at <= DOUBLE_CLICK_MS ? this.count + 1 : 1;
      last = { at: now, x, y };
    },
  };
}

export async function startChromium() {
  const browser = await launchChromium();
  return {
    name: 'chromium',
    touch: true,
    async open(url, { viewport, reducedMotion = false }) {
      const context = await browser.newContext({
        viewport, hasTouch: true, reducedMotion: reducedMotion ? 'reduce' : 'no-preference',
      });
      // A link a book opens in a new tab gets an empty page rather than the
      // network; the tab's address is what the checks read.
      await context.route(/^https?:/, (route) => route.fulfill({ contentType: 'text/html', body: '<title>Opened</title>' }));
      const page = await context.newPage();
      const popups = [];
      context.on('page', (opened) => {
        // A tab opened without an opener starts blank, then loads its address.
        popups.push(opened.waitForURL((url) => url.href !== 'about:blank').catch(() => {}).then(async () => ({
          url: opened.url(), opener: await opened.evaluate(() => window.opener !== null),
        })));
      });
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.addInitScript(WATCH_BOOK_SOURCE);
      const cdp = await context.newCDPSession(page);
      await page.goto(url);
      // The mouse button stays held from one gesture to the next, as a
      // hand can hold it while the checks look at the page.
      let pressed = false;
      const clicks = clickCounter();
      return {
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        // Sent without waiting for each to be handled, moves a frame apart,
        // as a hand gives them; a loaded renderer merges moves as it would
        // a real hand's.
        async pointer(kind, steps) {
          const sent = [];
          for (const { type, x, y } of steps) {
            if (type === 'move') await pause(MOVE_PAUSE_MS);
            if (kind === 'touch') {
              sent.push(cdp.send('Input.dispatchTouchEvent', {
                type: { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[type],
                touchPoints: type === 'up' ? [] : [{ x, y, id: 0 }],
              }));
              continue;
            }
            if (type !== 'move') pressed = type === 'down';
            if (type === 'down') clicks.press(x, y);
            sent.push(cdp.send('Input.dispatchMouseEvent', {
              type: { down: 'mousePressed', move: 'mouseMoved', up: 'mouseReleased' }[type],
              x, y, button: type === 'move' && !pressed ? 'none' : 'left', buttons: pressed ? 1 : 0,
              clickCount: type === 'move' ? 0 : clicks.count,
            }));
          }
          await Promise.all(sent);
        },
        async press(key, modifiers = []) {
          await page.keyboard.press([...modifiers, KEY_NAMES[key] ?? key].join('+'));
        },
        async wheel(x, y, deltaY, modifiers = []) {
          await page.mouse.move(x, y);
          for (const key of modifiers) await page.keyboard.down(key);
          await page.mouse.wheel(0, deltaY);
          for (const key of modifiers) await page.keyboard.up(key);
        },
        popups: () => Promise.all(popups),
        screenshot: () => page.screenshot(),
        requests: () => requests,
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}
