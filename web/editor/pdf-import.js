// PDF pages become JPEG pages: each page is rendered by PDF.js onto a white
// canvas 2000 px on its long side and kept only as a JPEG data URL.
import { GlobalWorkerOptions, getDocument } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { takeNextId } from './pages.js';
import { pdfPageName } from './rules.js';

const LONG_SIDE = 2000;
const JPEG_QUALITY = 0.88;

/** Points PDF.js at its worker, served beside the editor's scripts. Run once at start-up. */
export function setUpPdfWorker() {
  GlobalWorkerOptions.workerSrc = workerUrl;
}

async function renderPage(page) {
  const natural = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: LONG_SIDE / Math.max(natural.width, natural.height) });
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(viewport.width);
  canvas.height = Math.round(viewport.height);
  try {
    const context = canvas.getContext('2d');
    // JPEG has no alpha: pages without a background of their own must come out white, not black.
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    await page.render({ canvas, canvasContext: context, viewport, intent: 'print' }).promise;
    // Synchronous on purpose: Chromium's toBlob waits for idle time, which the
    // overlay's running animation keeps away, and takes seconds per page.
    return { src: canvas.toDataURL('image/jpeg', JPEG_QUALITY), width: canvas.width, height: canvas.height };
  } finally {
    // Gives the pixels back now: only one page's canvas is ever held.
    canvas.width = 0;
    canvas.height = 0;
  }
}

/**
 * The pages of a PDF file as page records, in page order. `onPage(page,
 * pages)` is told before each page is fetched. Fails with the library's
 * error for a damaged, protected or non-PDF file.
 */
export async function importPdf(file, onPage) {
  const data = new Uint8Array(await file.arrayBuffer());
  // No run-time code generation: the page's policy forbids it anyway.
  const task = getDocument({ data, isEvalSupported: false });
  try {
    const pdf = await task.promise;
    const pages = [];
    for (let number = 1; number <= pdf.numPages; number += 1) {
      onPage?.(number, pdf.numPages);
      const page = await pdf.getPage(number);
      try {
        const raster = await renderPage(page);
        pages.push({ id: takeNextId(), name: pdfPageName(file.name, number), ...raster });
      } finally {
        page.cleanup();
      }
    }
    return pages;
  } finally {
    await task.destroy();
  }
}
