// UTF-8 encoding of a whole book document in slices, handing the page back
// between them: a book of a few hundred megabytes would otherwise hold the
// editor still for seconds. The bytes are exactly TextEncoder's.

const SLICE_UNITS = 1 << 22;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

// Bytes beyond one per UTF-16 unit: two-byte characters add one, three-byte
// ones two, and each half of a surrogate pair one (a pair is four bytes).
// A lone surrogate becomes U+FFFD (three bytes) and is counted one short;
// the caller notices the shortfall and falls back.
function extraBytes(text) {
  let extra = 0;
  for (const match of text.matchAll(/[\u0080-\u07ff]+|[\u0800-\ud7ff\ue000-\uffff]+|[\ud800-\udfff]+/g)) {
    const run = match[0];
    const code = run.charCodeAt(0);
    extra += run.length * (code < 0x800 ? 1 : code >= 0xd800 && code <= 0xdfff ? 1 : 2);
  }
  return extra;
}

/** The end of the slice from `start`, moved back so it never splits a surrogate pair. */
function sliceEnd(text, start, units) {
  let end = Math.min(text.length, start + units);
  if (end < text.length) {
    const last = text.charCodeAt(end - 1);
    // Keep the pair whole: back off one unit, or, when that leaves nothing, take it all.
    if (last >= 0xd800 && last <= 0xdbff) end += end - 1 > start ? -1 : 1;
  }
  return end;
}

export async function encodeUtf8(text, units = SLICE_UNITS) {
  const encoder = new TextEncoder();
  let size = text.length;
  for (let start = 0; start < text.length; start = sliceEnd(text, start, units)) {
    size += extraBytes(text.slice(start, sliceEnd(text, start, units)));
    await nextTurn();
  }
  const bytes = new Uint8Array(size);
  let written = 0;
  for (let start = 0; start < text.length;) {
    const end = sliceEnd(text, start, units);
    const result = encoder.encodeInto(text.slice(start, end), bytes.subarray(written));
    if (result.read !== end - start) return encoder.encode(text);
    written += result.written;
    start = end;
    await nextTurn();
  }
  return written === size ? bytes : bytes.slice(0, written);
}
