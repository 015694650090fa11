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
