// Page pictures for the book benchmarks: distinct real JPEGs, as a real
// book's pages would be, so that no two pages share a decoded image.
import { execFileSync } from 'node:child_process';

export const PAGE_W = 800;
export const PAGE_H = 1000;

// A handful of real JPEGs; each page gets its own comment segment so that
// every page's data URL, and hence its decoded image, is distinct.
let bases = null;

/** Page `i` as a JPEG data URL of PAGE_W × PAGE_H (about 110 KB). */
export function jpegPage(i) {
  bases ??= Array.from({ length: 4 }, () =>
    execFileSync('convert', ['-size', `${PAGE_W}x${PAGE_H}`, 'plasma:fractal', '-quality', '82', 'jpg:-']));
  const base = bases[i % bases.length];
  const text = Buffer.from(`page ${i}`);
  const comment = Buffer.alloc(4);
  comment.writeUInt16BE(0xfffe, 0);
  comment.writeUInt16BE(text.length + 2, 2);
  const jpeg = Buffer.concat([base.subarray(0, 2), comment, text, base.subarray(2)]);
  return 'data:image/jpeg;base64,' + jpeg.toString('base64');
}
