// What an image file's bytes say about it before it is decoded: its kind,
// and whether it is whole. Browsers show a cut-off file as far as it goes
// (the rest blank) or decode it once and fail later, so a file is walked to
// its end marker before it may become a page. Only the file's structure is
// checked, not its pixels. Node imports this module in the tests, so it
// touches no DOM.

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function startsWith(bytes, signature) {
  return bytes.length >= signature.length && signature.every((byte, i) => bytes[i] === byte);
}

function uint32(bytes, at) {
  return ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
}

/** Walks the chunks to IEND; anything after IEND is ignored. */
function isWholePng(bytes) {
  let at = PNG_SIGNATURE.length;
  while (at + 12 <= bytes.length) {
    const length = uint32(bytes, at);
    const type = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
    // Length, type, data and CRC must all be there.
    const end = at + 12 + length;
    if (end > bytes.length) return false;
    if (type === 'IEND') return true;
    at = end;
  }
  return false;
}

const SOS = 0xda;
const EOI = 0xd9;
// Markers without a length field: TEM, RST0–RST7, SOI.
const standsAlone = (marker) => marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8);

/**
 * Walks the segments, and the entropy-coded data after each start of scan,
 * to the end-of-image marker. Segment lengths are followed, so an EOI inside
 * an embedded thumbnail does not count; data after the EOI (phones append
 * motion clips there) is ignored.
 */
function isWholeJpeg(bytes) {
  let at = 2;
  for (;;) {
    if (at >= bytes.length || bytes[at] !== 0xff) return false;
    // Any number of 0xFF fill bytes may precede a marker.
    while (at < bytes.length && bytes[at] === 0xff) at += 1;
    if (at >= bytes.length) return false;
    const marker = bytes[at];
    at += 1;
    if (marker === EOI) return true;
    if (standsAlone(marker)) continue;
    if (at + 2 > bytes.length) return false;
    const length = (bytes[at] << 8) | bytes[at + 1];
    if (length < 2) return false;
    at += length;
    if (at > bytes.length) return false;
    if (marker !== SOS) continue;
    // Entropy-coded data runs to the next marker that is neither a stuffed
    // 0xFF00 nor a restart marker.
    for (;;) {
      if (at + 1 >= bytes.length) return false;
      if (bytes[at] === 0xff) {
        const next = bytes[at + 1];
        if (next !== 0x00 && next !== 0xff && !(next >= 0xd0 && next <= 0xd7)) break;
        at += next === 0xff ? 1 : 2;
      } else {
        at += 1;
      }
    }
  }
}

const JPEG_SIGNATURE = [0xff, 0xd8];

/** 'png' or 'jpeg' by the file's first bytes, else null. */
export function imageKind(bytes) {
  if (startsWith(bytes, PNG_SIGNATURE)) return 'png';
  if (startsWith(bytes, JPEG_SIGNATURE)) return 'jpeg';
  return null;
}

/**
 * True when `bytes` hold a PNG or JPEG that reaches its end marker. Bytes
 * that are neither are left to the decoder to judge (true).
 */
export function isWholeImage(bytes) {
  const kind = imageKind(bytes);
  if (kind === 'png') return isWholePng(bytes);
  if (kind === 'jpeg') return isWholeJpeg(bytes);
  return true;
}
