// Screenshots compared pixel by pixel, for checks that judge what the reader
// sees rather than the engine's state.
import { PNG } from 'pngjs';

/** Decodes a PNG screenshot into { width, height, data } (RGBA). */
export function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

// A channel moving by less than this is antialiasing or colour rounding.
const CHANNEL_TOLERANCE = 24;

/**
 * The share of pixels inside `rect` (CSS pixels, device scale 1) that differ
 * between two screenshots of the same size.
 */
export function changedShare(a, b, rect) {
  const left = Math.max(0, Math.floor(rect.left));
  const top = Math.max(0, Math.floor(rect.top));
  const right = Math.min(a.width, Math.ceil(rect.left + rect.width));
  const bottom = Math.min(a.height, Math.ceil(rect.top + rect.height));
  let changed = 0;
  for (let y = top; y < bottom; y++) {
    for (let x = left; x < right; x++) {
      const i = (y * a.width + x) * 4;
      if (Math.abs(a.data[i] - b.data[i]) > CHANNEL_TOLERANCE ||
        Math.abs(a.data[i + 1] - b.data[i + 1]) > CHANNEL_TOLERANCE ||
        Math.abs(a.data[i + 2] - b.data[i + 2]) > CHANNEL_TOLERANCE) changed++;
    }
  }
  return changed / Math.max(1, (right - left) * (bottom - top));
}

/**
 * The bounding box (CSS pixels, device scale 1) of the pixels within `rect`
 * that show colour `rgb`, or null when none does.
 */
export function colourBox(png, rgb, rect) {
  return pixelBox(png, (r, g, b) => [r, g, b].every((v, c) => Math.abs(v - rgb[c]) <= CHANNEL_TOLERANCE), rect);
}

/**
 * The bounding box (CSS pixels, device scale 1) of the pixels within `rect`
 * for whose red, green and blue `matches` is true, or null when none is.
 */
export function pixelBox(png, matches, rect = { left: 0, top: 0, width: png.width, height: png.height }) {
  let box = null;
  const right = Math.min(png.width, Math.ceil(rect.left + rect.width));
  const bottom = Math.min(png.height, Math.ceil(rect.top + rect.height));
  for (let y = Math.max(0, Math.floor(rect.top)); y < bottom; y++) {
    for (let x = Math.max(0, Math.floor(rect.left)); x < right; x++) {
      const i = (y * png.width + x) * 4;
      if (matches(png.data[i], png.data[i + 1], png.data[i + 2])) {
        if (!box) box = { left: x, top: y, right: x + 1, bottom: y + 1 };
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x + 1);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

/** The mean brightness (0 to 255, over red, green and blue) of the pixels within `rect`. */
export function meanBrightness(png, rect) {
  let sum = 0;
  let count = 0;
  const right = Math.min(png.width, Math.ceil(rect.left + rect.width));
  const bottom = Math.min(png.height, Math.ceil(rect.top + rect.height));
  for (let y = Math.max(0, Math.floor(rect.top)); y < bottom; y++) {
    for (let x = Math.max(0, Math.floor(rect.left)); x < right; x++) {
      const i = (y * png.width + x) * 4;
      sum += png.data[i] + png.data[i + 1] + png.data[i + 2];
      count += 3;
    }
  }
  return sum / Math.max(1, count);
}
