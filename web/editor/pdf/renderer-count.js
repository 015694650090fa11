// How many PDF page renderers (module workers, each with its own PDF.js)
// draw a PDF's pages. Pure: Node's tests import it.

/**
 * At most four renderers, whatever the machine. Each holds up to two page
 * canvases of up to 16 MB (2000 × 2000 px), its own copy of the document
 * and PDF.js's caches of decoded images and fonts, easily 100 MB on a PDF
 * of photos; four keep an import under half a gigabyte, and past four the
 * editor page, which collects every page, is the bottleneck anyway.
 */
export const MAX_RENDERERS = 4;

/** A count forced for tests stays within reason. */
const MAX_FORCED = 8;

/**
 * Renderers: one per core but one, left to the editor page; at least one.
 * `forced` (a whole number, for tests) wins. Engines may round the cores
 * they report (WebKit says 4 below 8 cores, 8 above).
 */
export function rendererCount(cores, forced = null) {
  if (Number.isInteger(forced) && forced >= 1) return Math.min(forced, MAX_FORCED);
  const known = Number.isInteger(cores) && cores >= 1 ? cores : 2;
  return Math.max(1, Math.min(MAX_RENDERERS, known - 1));
}

/** What the renderers' copies of one document may take together. */
export const DOCUMENT_COPIES_BYTES = 512 * 1024 * 1024;

/**
 * How many of `available` renderers a document of `bytes` bytes and
 * `pages` pages keeps busy, each asked `perRenderer` pages at a time: no
 * more than its pages fill, and no more copies of it than the budget
 * holds; always one.
 */
export function renderersFor({ bytes, pages, available, perRenderer }) {
  const byPages = Math.ceil(pages / perRenderer);
  const byMemory = Math.floor(DOCUMENT_COPIES_BYTES / Math.max(1, bytes));
  return Math.max(1, Math.min(available, byPages, byMemory));
}
