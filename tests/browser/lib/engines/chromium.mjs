// The book checks' driver for Chromium: Debian's Chromium through
// playwright-core, with mouse and keys from Playwright and touch sent as real
// touch input over the DevTools protocol.
import { launchChromium } from '../chromium.mjs';
import { WATCH_BOOK } from './watch.mjs';

const KEY_NAMES = { ' ': 'Space' };

export async function startChromium() {
  const browser = await launchChromium();
  return {
    name: 'chromium',
    touch: true,
    async open(url, { viewport, reducedMotion = false }) {
      const context = await browser.newContext({
        viewport, hasTouch: true, reducedMotion: reducedMotion ? 'reduce' : 'no-preference',
      });
      const page = await context.newPage();
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.addInitScript(WATCH_BOOK);
      const cdp = await context.newCDPSession(page);
      await page.goto(url);
      return {
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        // Sent back to back over the DevTools protocol, so a gesture is as
        // quick as a real hand's.
        pointer(kind, steps) {
          let pressed = false;
          return Promise.all(steps.map(({ type, x, y }) => {
            if (kind === 'touch') {
              return cdp.send('Input.dispatchTouchEvent', {
                type: { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[type],
                touchPoints: type === 'up' ? [] : [{ x, y, id: 0 }],
              });
            }
            if (type !== 'move') pressed = type === 'down';
            return cdp.send('Input.dispatchMouseEvent', {
              type: { down: 'mousePressed', move: 'mouseMoved', up: 'mouseReleased' }[type],
              x, y, button: type === 'move' && !pressed ? 'none' : 'left', buttons: pressed ? 1 : 0, clickCount: 1,
            });
          }));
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
        screenshot: () => page.screenshot(),
        requests: () => requests,
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}
