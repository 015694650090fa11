// Sizes of the images a page is kept as: a PDF page's raster, 2000 px on
// its long side, and the small grid thumbnail of every page. Node imports
// this module in the tests, so it touches no DOM.

export const LONG_SIDE = 2000;
export const PAGE_QUALITY = 0.88;
export const THUMB_WIDTH = 240;
// Very tall pages would otherwise make thumbnails taller than any grid cell.
export const THUMB_MAX_HEIGHT = 480;
export const THUMB_QUALITY = 0.8;

/**
 * The raster of a page whose displayed size (rotation applied) is `width` ×
 * `height` PDF units: the scale that makes its long side 2000 px, and the
 * canvas size. Each side is at least 1 px, so a hairline page still makes
 * an image and a finite, positive aspect ratio.
 */
export function rasterSize(width, height) {
  const scale = LONG_SIDE / Math.max(width, height);
  return {
    scale,
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** The thumbnail of an image of `width` × `height` px: 240 px wide at most, never enlarged. */
export function thumbSize(width, height) {
  const scale = Math.min(1, THUMB_WIDTH / width, THUMB_MAX_HEIGHT / height);
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}
