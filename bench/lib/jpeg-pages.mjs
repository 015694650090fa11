// Page pictures for the book benchmarks: distinct real JPEGs, as a real
// book's pages would be, so that no two pages share a decoded image.
import { distinctJpegs } from './jpegs.mjs';

export const PAGE_W = 800;
export const PAGE_H = 1000;

let pages = null;

/** Page `i` as a JPEG data URL of PAGE_W × PAGE_H (about 110 KB). */
export function jpegPage(i) {
  pages ??= distinctJpegs(PAGE_W, PAGE_H);
  return pages(i);
}
