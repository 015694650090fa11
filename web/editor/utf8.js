// UTF-8 encoding of a whole book document in slices, handing the page back
// between them: a book of a few hundred megabytes would otherwise hold the
// editor still for seconds. The bytes are exactly TextEncoder's (as a view,
// where the buffer had room to spare).

const SLICE_UNITS = 1 << 22;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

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
  // Room for one byte per unit, which a book mostly is (its pages are data
  // URLs); it grows only where other characters need more, so the text is
  // read once and the bytes are not copied at the end.
  let bytes = new Uint8Array(text.length);
  let written = 0;
  for (let start = 0; start < text.length;) {
    const end = sliceEnd(text, start, units);
    let slice = text.slice(start, end);
    for (;;) {
      const result = encoder.encodeInto(slice, bytes.subarray(written));
      written += result.written;
      if (result.read === slice.length) break;
      slice = slice.slice(result.read);
      // Enough for the rest of this slice at three bytes a unit (a pair's
      // four bytes are two units), and for the rest of the text at one.
      const grown = new Uint8Array(written + slice.length * 3 + (text.length - end));
      grown.set(bytes.subarray(0, written));
      bytes = grown;
    }
    start = end;
    await nextTurn();
  }
  return written === bytes.length ? bytes : bytes.subarray(0, written);
}
