// Steps the rows for what a book keeps from its PDFs share: finding an
// element on screen, zooming, comparing with the book opened elsewhere,
// and using the controls' panels.
import assert from 'node:assert/strict';
import { changedShare } from './pixels.mjs';
import { until } from './until.mjs';

const AT_REST_SHARE = 0.002;

/** The same box, once there is one: a page's layers are laid out as it nears the screen. */
export const shownBoxWhenThere = (p, selector, text = null) =>
  until(() => shownBox(p, selector, text), `${selector} on a page shown`);

/** The client box of the first element matching `selector` (and starting with `text`) whose page is shown. */
export const shownBox = (p, selector, text = null) => p.evaluate(({ selector, text }) => {
  for (const el of document.querySelectorAll(selector)) {
    if (text !== null && !el.textContent.startsWith(text)) continue;
    const r = el.getBoundingClientRect();
    if (r.width > 0) return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }
  return null;
}, { selector, text });

/** `element` is clipped to `view` (the stage), as its picture is on screen. */
export function assertOver(element, painted, tolerance, what, view) {
  assert.ok(painted, `${what}: its painted box is on screen`);
  element = {
    left: Math.max(view.left, element.left), top: Math.max(view.top, element.top),
    right: Math.min(view.right, element.right), bottom: Math.min(view.bottom, element.bottom),
  };
  const off = ['left', 'top', 'right', 'bottom'].map((side) => Math.abs(element[side] - painted[side]));
  const width = painted.right - painted.left;
  assert.ok(off.every((d, i) => d <= tolerance + (i % 2 === 0 ? width * 0.02 : 0)),
    `${what}: ${JSON.stringify(element)} lies off the painted ${JSON.stringify(painted)}`);
}

export const zoomScale = (p) =>
  p.evaluate(() => Number((/scale\(([\d.]+)\)/.exec(document.getElementById('zoom').style.transform) || [0, 1])[1]));

/** Zooms to 4× about (x, y) with Ctrl and the wheel, as many notches as it takes. */
export async function zoomFully(p, x, y) {
  for (let i = 0; i < 20; i++) {
    if (await zoomScale(p) >= 4) return;
    await p.wheel(x, y, -300, ['Control']);
  }
  throw new Error('the book would not zoom to 4×');
}

export const stageBox = (p) => p.evaluate(() => {
  const r = document.querySelector('.stage').getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

/** The book on screen looks as it does when opened at `hash`. */
export async function sameAsOpenedAt(open, p, book, hash, what) {
  const after = await p.shot();
  const reference = await open(book, { hash });
  const share = changedShare(after, await reference.shot(), await p.box());
  assert.ok(share < AT_REST_SHARE, `${what}: ${(share * 100).toFixed(1)} % of the book differs from the book opened at ${hash}`);
}

/** Presses the control `id` with the mouse, as a reader does. */
export async function pressControl(p, id) {
  const [x, y] = await p.evaluate((name) => {
    const r = document.getElementById(name).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }, id);
  await p.pointer('mouse', p.tapSteps(x, y));
}

/** What has the focus: a control's id, a link's page and address, or a tag. */
export const focused = (p) => p.evaluate(() => {
  const el = document.activeElement;
  const page = el.closest('.page');
  if (el.classList.contains('page__link')) return `${page.querySelector('img').alt} ${el.getAttribute('href').slice(0, 40)}`;
  return el.id || el.tagName;
});
