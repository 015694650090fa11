// Page-side gesture helpers shared by the gesture and zoom tests, and the
// way those tests open a book.
import { CAPTURE_ENGINE, waitIdle, waitReady, WIDE } from './book-files.mjs';

// Page-side helpers: pointer and wheel events at client positions, the book's
// box, and the zoom state read back from the zoom frame's transform.
export const GESTURE_KIT = () => {
  const send = (target, type, id, x, y, extra = {}) => target.dispatchEvent(new PointerEvent(type, {
    pointerId: id, pointerType: 'touch', clientX: x, clientY: y, button: 0, buttons: 1,
    isPrimary: id === 1, bubbles: true, cancelable: true, ...extra,
  }));
  const stage = () => document.querySelector('.stage');
  window.kit = {
    down: (id, x, y, extra) => send(stage(), 'pointerdown', id, x, y, extra),
    move: (id, x, y, extra) => send(document, 'pointermove', id, x, y, extra),
    up: (id, x, y, extra) => send(document, 'pointerup', id, x, y, extra),
    cancel: (id, x, y, extra) => send(document, 'pointercancel', id, x, y, extra),
    tap(x, y) { this.down(1, x, y); this.up(1, x, y); },
    // Returns false when the reader cancelled the event.
    wheel: (x, y, deltaX, deltaY, ctrlKey) => stage().dispatchEvent(new WheelEvent('wheel', {
      clientX: x, clientY: y, deltaX, deltaY, ctrlKey, bubbles: true, cancelable: true,
    })),
    box() {
      const r = document.getElementById('book').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, cx: r.left + r.width / 2, cy: r.top + r.height / 2 };
    },
    zoom() {
      const frame = document.getElementById('zoom');
      const m = /translate\(([-\d.e]+)px, ([-\d.e]+)px\) scale\(([\d.e]+)\)/.exec(frame.style.transform);
      return {
        s: m ? Number(m[3]) : 1, x: m ? Number(m[1]) : 0, y: m ? Number(m[2]) : 0,
        w: frame.offsetWidth, h: frame.offsetHeight,
        zoomed: document.body.classList.contains('is-zoomed'),
        animated: frame.classList.contains('zoom--animate'),
      };
    },
    label: () => document.getElementById('indicator').textContent,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
};

/**
 * Opens the book at `url` on the spread of pages 1 and 2 (or page 1 alone),
 * so that both directions can turn. Reduced motion skips the reveal's fade.
 */
export async function openAtSpread(browser, url, viewport = WIDE) {
  const page = await browser.newPage({ viewport, reducedMotion: 'reduce' });
  await page.addInitScript(CAPTURE_ENGINE);
  await page.addInitScript(GESTURE_KIT);
  await page.goto(url);
  await waitReady(page);
  await page.evaluate(() => window.__flip.turnToPage(1));
  return page;
}

/** Waits long enough for a pending tap turn or a settling fold to finish. */
export async function settle(page) {
  await page.waitForTimeout(450);
  await waitIdle(page);
}

export const zoomOf = (page) => page.evaluate(() => window.kit.zoom());
