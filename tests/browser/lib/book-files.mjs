// Builds real book documents for the browser tests: small PNG pages made in
// Node, the real generator, and temp files that open from file:// as a user
// would open a saved book.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '../../..');

// The generator inlines reader.js and sound.js through generated/texts.js;
// refresh it so a test never runs a stale reader.
execFileSync(process.execPath, [join(root, 'scripts/book-texts.mjs')]);
const { buildBookDocument } = await import(pathToFileURL(join(root, 'web/book/generator.js')).href);

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/**
 * A PNG data URL of `width` × `height` pixels in colour `rgb`, with a light
 * frame and a darker lower half, so screenshots show where a page sits.
 */
export function pagePng(width, height, rgb) {
  const rows = [];
  const frame = Math.max(2, Math.round(Math.min(width, height) / 16));
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
      const shade = y > height / 2 ? 0.7 : 1;
      const colour = edge ? [235, 235, 235] : rgb.map((v) => Math.round(v * shade));
      row.set(colour, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return 'data:image/png;base64,' + png.toString('base64');
}

const HUES = [[170, 60, 60], [60, 120, 170], [70, 150, 90], [170, 140, 50], [120, 80, 160], [60, 150, 150]];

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
