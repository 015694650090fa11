// Builds real book documents for the browser tests: small PNG pages made in
// Node, the real generator, and temp files that open from file:// as a user
// would open a saved book.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { encodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../../..');

// The generator inlines the reader's parts and sound.js through generated/texts.js;
// refresh it so a test never runs a stale reader.
execFileSync(process.execPath, [join(root, 'scripts/book-texts.mjs')]);
const { buildBookDocument } = await import(pathToFileURL(join(root, 'web/book/generator.js')).href);

/**
 * A PNG data URL of `width` × `height` pixels in colour `rgb`, with a light
 * frame and a darker lower half, so screenshots show where a page sits.
 */
export function pagePng(width, height, rgb) {
  const frame = Math.max(2, Math.round(Math.min(width, height) / 16));
  const png = encodePng(width, height, 3, (x, y) => {
    const edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
    const shade = y > height / 2 ? 0.7 : 1;
    return edge ? [235, 235, 235] : rgb.map((v) => Math.round(v * shade));
  });
  return 'data:image/png;base64,' + png.toString('base64');
}

/** The hues of the made pages, in turn: the upper half of page i is HUES[i % 6]. */
export const HUES = [[170, 60, 60], [60, 120, 170], [70, 150, 90], [170, 140, 50], [120, 80, 160], [60, 150, 150]];

/** `count` distinct pages at 3:4 (or `width` × `height`). */
export function makePages(count, width = 60, height = 80) {
  const cache = new Map();
  return Array.from({ length: count }, (_, i) => {
    const hue = HUES[i % HUES.length];
    if (!cache.has(hue)) cache.set(hue, pagePng(width, height, hue));
    return cache.get(hue);
  });
}

/**
 * Writes books into one temp folder; `write(name, options)` returns the
 * file:// URL of a book generated from `options` (pages default to `pageCount`
 * made pages at ratio 0.75). `cleanup()` removes the folder.
 */
export function bookFolder() {
  const dir = mkdtempSync(join(tmpdir(), 'vellumo-books-'));
  return {
    dir,
    write(name, { pageCount = 6, ...options } = {}) {
      const pages = options.pages ?? makePages(pageCount);
      const html = buildBookDocument({ title: 'Test book', ratio: 0.75, ...options, pages });
      const path = join(dir, name);
      writeFileSync(path, html);
      return pathToFileURL(path).href;
    },
    writeRaw(name, text) {
      const path = join(dir, name);
      writeFileSync(path, text);
      return pathToFileURL(path).href;
    },
    cleanup() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/**
 * An init script that keeps the engine instance the reader creates as
 * window.__flip, so tests can read its live settings and state. The engine
 * script assigns `St = {}` first and fills in PageFlip afterwards, hence the
 * wrap on first read.
 */
export const CAPTURE_ENGINE = () => {
  let st;
  let wrapped = false;
  Object.defineProperty(window, 'St', {
    configurable: true,
    get() {
      if (st && st.PageFlip && !wrapped) {
        wrapped = true;
        const Original = st.PageFlip;
        st.PageFlip = function PageFlip(element, settings) {
          const engine = new Original(element, settings);
          window.__flip = engine;
          return engine;
        };
      }
      return st;
    },
    set(value) { st = value; },
  });
};

/**
 * Resolves once the book has been revealed (the body has is-ready) and the
 * stage has finished settling to full size, so measured boxes are final.
 */
export function waitReady(page, timeout = 15000) {
  return page.waitForFunction(() => document.body.classList.contains('is-ready') &&
    getComputedStyle(document.querySelector('.stage')).transform === 'none', null, { timeout });
}

/** Resolves once the engine has come to rest after a turn. */
export function waitIdle(page) {
  return page.waitForFunction(() => !window.__flip || window.__flip.getState() === 'read');
}

/** The indicator text and the two buttons' disabled flags. */
export function controls(page) {
  return page.evaluate(() => ({
    label: document.getElementById('indicator').textContent,
    prev: document.getElementById('prev').disabled,
    next: document.getElementById('next').disabled,
  }));
}

/** Page and viewport sizes that put the book in one mode or the other. */
export const WIDE = { width: 1280, height: 800 };
export const PHONE = { width: 390, height: 844 };
