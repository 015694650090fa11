// Every engine feature the editor and its PDF page renderers rely on, beyond
// what every engine it runs in has had for years, with how to tell it is
// there. A row either has a stand-in (`fallback`, how the editor does
// without) or names what will not work without it (`without`), which the
// editor then says at start-up instead of failing later. PAGE_FEATURES are
// checked in the editor page, WORKER_FEATURES in a PDF page renderer (a
// module worker running PDF.js, whose own needs are listed too). Pure: the
// workers and Node's tests import it.

const PDF_IMPORT = 'PDFs cannot be imported';
const fn = (value) => typeof value === 'function';

/** The rows of `features` whose check fails in `scope` (a global object). */
export function missingFeatures(features, scope) {
  return features.filter(({ present }) => {
    try {
      return !present(scope);
    } catch {
      return true;
    }
  });
}

/**
 * Whether the engine's Worker takes a `type` (so module workers), told
 * without starting one: the options are read before the address, which
 * is refused as malformed.
 */
function takesWorkerType(g) {
  let asked = false;
  try {
    new g.Worker('http://[', { get type() { asked = true; return 'module'; } });
  } catch {
    // The address is refused, as intended.
  }
  return asked;
}

export const PAGE_FEATURES = [
  {
    name: 'module workers',
    present: takesWorkerType,
    without: PDF_IMPORT,
  },
  {
    name: 'Intl.Collator with numeric ordering',
    present: (g) => {
      const { numeric, sensitivity } = new g.Intl.Collator(undefined, { numeric: true, sensitivity: 'base' }).resolvedOptions();
      return numeric === true && sensitivity === 'base';
    },
    without: 'Files are sorted by name without reading the numbers in them (page10 may come before page2)',
  },
  {
    name: 'HTMLImageElement.decode',
    present: (g) => fn(g.HTMLImageElement?.prototype.decode),
    without: 'Images cannot be imported, and pages cannot be made smaller for phones',
  },
  {
    name: 'JPEG encoding of canvases',
    present: (g) => {
      const canvas = g.document.createElement('canvas');
      canvas.width = 1;
      canvas.height = 1;
      return canvas.toDataURL('image/jpeg').startsWith('data:image/jpeg');
    },
    without: 'Images cannot be imported, and pages cannot be made smaller for phones',
  },
  {
    name: 'TextEncoder.encodeInto',
    present: (g) => fn(g.TextEncoder?.prototype.encodeInto),
    without: 'Books cannot be saved or previewed',
  },
  {
    name: 'AbortController',
    present: (g) => fn(g.AbortController),
    without: 'Files cannot be imported',
  },
  {
    name: 'inert',
    present: (g) => 'inert' in (g.HTMLElement?.prototype ?? {}),
    without: 'While the preview shows, the keyboard can still reach the editor behind it',
  },
  {
    name: 'HTMLDialogElement.showModal',
    present: (g) => fn(g.HTMLDialogElement?.prototype.showModal),
    fallback: 'dialogs are pinned above the editor without a modal backdrop',
  },
  {
    name: 'folder pickers (webkitdirectory)',
    present: (g) => 'webkitdirectory' in (g.HTMLInputElement?.prototype ?? {}),
    without: '"Add Folder" cannot choose a folder',
  },
  {
    name: 'dropped folders (webkitGetAsEntry)',
    present: (g) => fn(g.DataTransferItem?.prototype.webkitGetAsEntry),
    fallback: 'a dropped folder is not walked; its files can be chosen with "Add Folder"',
  },
  {
    name: 'CSS content-visibility',
    present: (g) => g.CSS.supports('content-visibility', 'auto'),
    fallback: 'thumbnails out of sight are drawn too',
  },
  {
    name: 'requestIdleCallback',
    present: (g) => fn(g.requestIdleCallback),
    fallback: 'the PDF renderers start a moment after the editor has loaded',
  },
  {
    name: 'navigator.hardwareConcurrency',
    present: (g) => Number.isInteger(g.navigator?.hardwareConcurrency),
    fallback: 'PDFs are drawn by one renderer',
  },
];

/**
 * What a PDF page renderer needs. A renderer that cannot start at all (an
 * engine without module workers) is told apart by its start failing.
 */
export const WORKER_FEATURES = [
  {
    name: 'OffscreenCanvas with a 2D context',
    present: (g) => fn(g.OffscreenCanvas) && new g.OffscreenCanvas(1, 1).getContext('2d') !== null,
    without: PDF_IMPORT,
  },
  {
    name: 'OffscreenCanvas.convertToBlob',
    present: (g) => fn(g.OffscreenCanvas?.prototype.convertToBlob),
    without: PDF_IMPORT,
  },
  {
    name: 'FileReaderSync',
    present: (g) => fn(g.FileReaderSync),
    without: PDF_IMPORT,
  },
  {
    name: 'Uint8Array.prototype.toBase64',
    present: (g) => fn(g.Uint8Array.prototype.toBase64),
    fallback: "pages become data URLs through FileReaderSync, which takes twice as long",
  },
  {
    name: 'ReadableStream async iteration',
    present: (g) => fn(g.ReadableStream?.prototype[Symbol.asyncIterator]),
    fallback: 'stream-iteration.js stands in for it',
  },
  {
    name: 'ImageDecoder',
    present: (g) => fn(g.ImageDecoder),
    fallback: "JPEG photos are decoded through createImageBitmap (bitmap-image-decoder.js)",
  },
  {
    name: 'createImageBitmap',
    present: (g) => fn(g.createImageBitmap),
    fallback: "PDF.js decodes JPEG photos in JavaScript, several times slower",
  },
  {
    name: 'FontFace in workers',
    present: (g) => fn(g.FontFace) && g.fonts !== undefined,
    fallback: 'embedded fonts are drawn as outlines',
  },
  {
    name: 'DecompressionStream',
    present: (g) => fn(g.DecompressionStream),
    fallback: 'PDF.js inflates compressed data in JavaScript',
  },
  {
    name: 'CompressionStream',
    present: (g) => fn(g.CompressionStream),
    fallback: 'only PDF.js\'s saving of edited PDFs uses it, which the editor never does',
  },
  {
    name: 'WebAssembly',
    present: (g) => typeof g.WebAssembly === 'object' && fn(g.WebAssembly.instantiate),
    fallback: "PDF.js decodes JBIG2, CCITT and JPEG 2000 scans in JavaScript, and skips colour management",
  },
  {
    name: 'Float16Array',
    present: (g) => fn(g.Float16Array),
    fallback: 'PDF.js keeps path data at full precision',
  },
  // What PDF.js's own code calls on every document.
  { name: 'structuredClone', present: (g) => fn(g.structuredClone), without: PDF_IMPORT },
  { name: 'Promise.withResolvers', present: (g) => fn(g.Promise.withResolvers), without: PDF_IMPORT },
  { name: 'Promise.try', present: (g) => fn(g.Promise.try), without: PDF_IMPORT },
  { name: 'Map.prototype.getOrInsertComputed', present: (g) => fn(g.Map.prototype.getOrInsertComputed), without: PDF_IMPORT },
  { name: 'Map.prototype.getOrInsert', present: (g) => fn(g.Map.prototype.getOrInsert), without: PDF_IMPORT },
  { name: 'Math.sumPrecise', present: (g) => fn(g.Math.sumPrecise), without: PDF_IMPORT },
  { name: 'Uint8Array.fromBase64', present: (g) => fn(g.Uint8Array.fromBase64), without: PDF_IMPORT },
  { name: 'Uint8Array.prototype.toHex', present: (g) => fn(g.Uint8Array.prototype.toHex), without: PDF_IMPORT },
  { name: 'Set.prototype.intersection', present: (g) => fn(g.Set.prototype.intersection), without: PDF_IMPORT },
  {
    name: 'ArrayBuffer.prototype.transferToFixedLength',
    present: (g) => fn(g.ArrayBuffer.prototype.transferToFixedLength),
    without: PDF_IMPORT,
  },
  { name: 'ArrayBuffer.prototype.detached', present: (g) => 'detached' in g.ArrayBuffer.prototype, without: PDF_IMPORT },
  { name: 'Iterator helpers', present: (g) => fn(g.Iterator?.prototype.filter) && fn(g.Iterator.prototype.some), without: PDF_IMPORT },
  { name: 'AbortSignal.any', present: (g) => fn(g.AbortSignal?.any), without: PDF_IMPORT },
  { name: 'URL.parse', present: (g) => fn(g.URL?.parse), without: PDF_IMPORT },
  { name: 'Response.prototype.bytes', present: (g) => fn(g.Response?.prototype.bytes), without: PDF_IMPORT },
];

/**
 * The notice for the rows in `missing` that have no stand-in: one sentence
 * per thing that will not work, naming what the engine lacks for it; empty
 * when nothing is lost.
 */
export function engineNotice(missing) {
  const lost = new Map();
  for (const { name, without } of missing) {
    if (!without) continue;
    if (!lost.has(without)) lost.set(without, []);
    lost.get(without).push(name);
  }
  return [...lost].map(([what, names]) => `${what}: this engine lacks ${names.join(', ')}.`).join(' ');
}
