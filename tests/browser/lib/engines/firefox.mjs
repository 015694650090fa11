// The book checks' driver for Firefox: Debian's Firefox ESR through
// puppeteer-core over WebDriver BiDi, headless, in a fresh profile that
// puppeteer makes and removes. Never a browser download. Every connection
// Firefox might open by itself goes to a proxy that does not exist, so the
// run has no network; a book fetches nothing anyway.
import puppeteer from 'puppeteer-core';
import { WATCH_BOOK_SOURCE } from './watch.mjs';

export const FIREFOX_PATH = '/usr/bin/firefox-esr';

const NO_NETWORK = {
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 9,
  'network.proxy.no_proxies_on': '',
  'network.connectivity-service.enabled': false,
  'network.captive-portal-service.enabled': false,
};


/** Debian's Firefox ESR, headless, in a fresh profile, with no network but `prefs`. */
export function launchFirefox(prefs = {}) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX_PATH,
    headless: true,
    extraPrefsFirefox: { ...NO_NETWORK, ...prefs },
  });
}

// One pointer's whole gesture as a single BiDi action sequence, so it reaches
// the page as quickly as a real hand's, with moves a frame apart as a hand
// gives them.
const MOVE_MS = 16;
function pointerActions(kind, steps) {
  const actions = [];
  for (const { type, x, y } of steps) {
    actions.push({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: type === 'move' ? MOVE_MS : 0 });
    if (type === 'down') actions.push({ type: 'pointerDown', button: 0 });
    if (type === 'up') actions.push({ type: 'pointerUp', button: 0 });
  }
  return [{ type: 'pointer', id: `${kind}-pointer`, parameters: { pointerType: kind }, actions }];
}

// The wheel at (x, y) with modifier keys held, as one action sequence whose
// mouse is the same pointer as the gestures': a second, puppeteer's own,
// would stay hovering where the wheel turned, over whatever is there.
const KEY_VALUES = { Control: '\uE009', Shift: '\uE008' };
function wheelActions(x, y, deltaY, modifiers) {
  const keys = modifiers.map((name) => KEY_VALUES[name]);
  const pauses = keys.map(() => ({ type: 'pause' }));
  return [
    { type: 'key', id: 'wheel-keys', actions: [
      ...keys.map((value) => ({ type: 'keyDown', value })), { type: 'pause' },
      ...keys.map((value) => ({ type: 'keyUp', value })),
    ] },
    { type: 'pointer', id: 'mouse-pointer', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
    ] },
    { type: 'wheel', id: 'wheel', actions: [
      ...pauses, { type: 'scroll', x: Math.round(x), y: Math.round(y), deltaX: 0, deltaY },
    ] },
  ];
}

// With no network a tab ends on Firefox's error page, which names the
// address it was asked to open.
function requestedAddress(url) {
  return url.startsWith('about:neterror') ? new URL(url).searchParams.get('u') : url;
}

export async function startFirefox() {
  const browser = await launchFirefox({});
  // Reduced motion is a browser-wide setting in Firefox; that browser starts
  // only when a check asks for it.
  let reducedBrowser = null;
  return {
    name: 'firefox',
    touch: true,
    async open(url, { viewport, reducedMotion = false }) {
      if (reducedMotion && !reducedBrowser) reducedBrowser = await launchFirefox({ 'ui.prefersReducedMotion': 1 });
      const context = await (reducedMotion ? reducedBrowser : browser).createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      // Tabs the book opens: their address, once it is more than a blank
      // page (with no network the load itself fails, its address stays).
      const popups = [];
      context.on('targetcreated', (target) => { if (target.type() === 'page') popups.push(target); });
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.evaluateOnNewDocument(WATCH_BOOK_SOURCE);
      await page.goto(url);
      return {
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        pointer: (kind, steps) => page.mainFrame().browsingContext.performActions(pointerActions(kind, steps)),
        async press(key, modifiers = []) {
          for (const modifier of modifiers) await page.keyboard.down(modifier);
          await page.keyboard.press(key);
          for (const modifier of modifiers) await page.keyboard.up(modifier);
        },
        wheel: (x, y, deltaY, modifiers = []) =>
          page.mainFrame().browsingContext.performActions(wheelActions(x, y, deltaY, modifiers)),
        async popups() {
          return Promise.all(popups.map(async (target) => {
            for (let i = 0; i < 100 && target.url() === 'about:blank'; i++) await new Promise((resolve) => setTimeout(resolve, 50));
            return { url: requestedAddress(target.url()), opener: null };
          }));
        },
        screenshot: () => page.screenshot(),
        requests: () => requests,
        close: () => context.close(),
      };
    },
    async close() {
      await reducedBrowser?.close();
      await browser.close();
    },
  };
}
