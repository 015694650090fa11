// What every engine's driver injects at document start, in every frame, so
// that the shared book checks and the benchmarks can read the same things
// everywhere: errors and content-policy violations, the engine instance,
// sound plays, when the book showed, and, in a page that frames a book, the
// book's state and the messages and keys the page itself receives, and how
// many keys it has handled.
import { CAPTURE_ENGINE } from '../book-files.mjs';

export const WATCH_BOOK = () => {
  const log = { errors: [], violations: [], plays: 0, messages: [], keys: [], frame: null };
  window.__book = log;
  window.addEventListener('error', (event) => log.errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => log.errors.push('unhandled rejection: ' + String(event.reason)));
  document.addEventListener('securitypolicyviolation', (event) => {
    log.violations.push(event.violatedDirective + ' ' + event.blockedURI);
  });
  // The last pointer events, for a message when a gesture goes wrong, and
  // how many presses and releases arrived, for drivers whose input reaches
  // the page after their call returns.
  log.pointers = [];
  log.pressesAndReleases = 0;
  for (const type of ['pointerdown', 'pointerup', 'pointercancel']) {
    window.addEventListener(type, (event) => {
      log.pressesAndReleases += 1;
      log.pointers.push(`${type.slice(7)} ${event.pointerType} ${event.pointerId} ${Math.round(event.clientX)},${Math.round(event.clientY)}`);
      if (log.pointers.length > 20) log.pointers.shift();
      if (framed()) report();
    }, true);
  }
  // When the book was shown, and when each text layer was complete, for
  // the benchmarks.
  log.readyAt = null;
  log.layersDone = [];
  new MutationObserver((records) => {
    const now = performance.now();
    for (const { target } of records) {
      if (target === document.body && !log.readyAt && target.classList.contains('is-ready')) log.readyAt = now;
      if (target.classList.contains('page__text') && !target.hasAttribute('aria-busy')) {
        log.layersDone.push({ page: target.getAttribute('aria-label'), at: now });
      }
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class', 'aria-busy'] });
  const consoleError = console.error;
  console.error = function (...args) {
    log.errors.push(args.map(String).join(' '));
    return consoleError.apply(this, args);
  };

  // Counts the reader's calls to play, whatever the playback path.
  let sound;
  Object.defineProperty(window, 'FlipSound', {
    configurable: true,
    get() { return sound; },
    set(value) {
      const play = value.play;
      value.play = function () { log.plays += 1; return play.apply(this, arguments); };
      sound = value;
    },
  });

  // Firefox runs this once for a frame's first, blank document and keeps the
  // window for the book that replaces it; so the listeners below are on the
  // window, and whether it is framed is asked when it matters.
  const framed = () => window.parent !== window;
  // A framed book tells the page around it what it shows.
  const report = () => {
    const indicator = document.getElementById('indicator');
    const fullScreen = document.getElementById('fullscreen');
    window.parent.postMessage({ bookState: {
      ready: document.body.classList.contains('is-ready'),
      label: indicator ? indicator.textContent : '',
      keys: log.keys.length,
      pressesAndReleases: log.pressesAndReleases,
      keysSeen: log.keysSeen,
      fullScreenButton: fullScreen ? (fullScreen.hidden ? 'hidden' : 'shown') : 'absent',
    } }, '*');
  };
  window.addEventListener('DOMContentLoaded', () => {
    if (!framed()) return;
    new MutationObserver(report).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    report();
  });
  window.addEventListener('keydown', (event) => {
    log.keys.push(event.key);
    if (framed()) report();
  });
  // Keys the page has handled, counted before anything can stop them, so a
  // driver whose input takes a way of its own can wait for each.
  log.keysSeen = 0;
  window.addEventListener('keydown', (event) => {
    if (['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
    log.keysSeen += 1;
    if (framed()) report();
  }, true);
  window.addEventListener('message', (event) => {
    if (framed()) return;
    if (event.data && event.data.bookState) log.frame = event.data.bookState;
    else log.messages.push(event.data);
  });
};

/** The same, as source text for engines that take a script string. */
// The engine capture runs first, so that the watcher sees window.__flip as the other tests do.
export const WATCH_BOOK_SOURCE = `(${CAPTURE_ENGINE})();\n(${WATCH_BOOK})();`;
