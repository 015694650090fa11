// One of the editor's PDF page renderers, run as a dedicated worker. It
// opens the document with its own PDF.js, whose parser runs in this same
// thread, draws the pages it is asked for on OffscreenCanvases and answers
// with JPEG data URLs, and with the page's text runs and links, read while
// the page is open anyway. It draws the next page while the last one
// encodes, so it holds at most two page canvases at a time, and keeps them
// for the pages after.
//
// Messages in:  { id, type: 'open', file, password, dataUrl }
//               { type: 'password', password }  (the answer to a prompt)
//               { id, type: 'render', pageNumber }
//               { id, type: 'outline' }        (the open document's)
//               { type: 'close' }               (the open document)
// Messages out: { ready: { missing } }          (once loaded; features it lacks)
//               { id, value } or { id, error: { name, message } }
//               { passwordWanted: reason }      (1: needed, 2: wrong)
import { missingHere } from './worker-engine.js';
import './bitmap-image-decoder.js';
import './stream-iteration.js';
import * as parser from 'pdfjs-dist/build/pdf.worker.min.mjs';
import { VerbosityLevel, getDocument } from 'pdfjs-dist';
import { OffscreenCanvasFactory, NoFilterFactory } from './worker-factories.js';
import { PAGE_QUALITY, THUMB_QUALITY, rasterSize, thumbSize } from '../raster.js';
import { outlineEntries, pageLinks, textRuns } from './page-extras.js';
import { lossOf, worseLoss } from './page-losses.js';

// PDF.js runs its parser here rather than in a worker of its own.
globalThis.pdfjsWorker = parser;

// What each page being drawn has lost, by page number: 'image' or 'content'.
const losses = new Map();
let drawingPage = null;
const consoleWarn = console.warn.bind(console);
console.warn = (...args) => {
  const loss = lossOf(args[0]);
  const page = loss?.page ?? drawingPage;
  if (loss && page !== null) losses.set(page, worseLoss(losses.get(page) ?? null, loss.kind));
  consoleWarn(...args);
};

let task = null;
let pdf = null;
let answerPassword = null;
const queue = [];
let drawing = false;
// The page being encoded; the next may be drawn meanwhile, no more.
let encoding = Promise.resolve();
// Made on first use, so that an engine without it still starts and says what it lacks.
let reader = null;
// Page canvases are kept for the next pages rather than made anew: a fresh
// 2000 px canvas is 20 MB of new memory to map and clear, page after page.
const spareCanvases = [];
const SPARE_CANVASES = 2;

function pageCanvas(width, height) {
  const canvas = spareCanvases.pop() ?? new OffscreenCanvas(width, height);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  return canvas;
}

function releaseCanvas(canvas) {
  if (spareCanvases.length < SPARE_CANVASES) spareCanvases.push(canvas);
  else {
    canvas.width = 0;
    canvas.height = 0;
  }
}

/** A JPEG as a data URL; made from its bytes where the engine can, which takes half the time. */
function dataUrlOf(blob) {
  reader ??= new FileReaderSync();
  if (!Uint8Array.prototype.toBase64) return reader.readAsDataURL(blob);
  return `data:${blob.type};base64,${new Uint8Array(reader.readAsArrayBuffer(blob)).toBase64()}`;
}

function reply(id, value) {
  self.postMessage({ id, value });
}

function replyError(id, error) {
  self.postMessage({ id, error: { name: error?.name ?? 'Error', message: error?.message ?? String(error) } });
}

async function open({ id, file, password, dataUrl }) {
  try {
    // One document at a time: the last one's memory goes first.
    await task?.destroy();
    pdf = null;
    task = getDocument({
      data: new Uint8Array(await file.arrayBuffer()),
      password: password ?? undefined,
      // No run-time code generation, as the editor's policy demands.
      isEvalSupported: false,
      verbosity: VerbosityLevel.WARNINGS,
      // Decoders for JBIG2, CCITT and JPEG 2000 scans, CMaps for CID
      // fonts, the standard fonts for PDFs that do not embed theirs, and
      // the CMYK profile, all served by the app.
      wasmUrl: `${dataUrl}wasm/`,
      cMapUrl: `${dataUrl}cmaps/`,
      standardFontDataUrl: `${dataUrl}standard_fonts/`,
      iccUrl: `${dataUrl}iccs/`,
      useWorkerFetch: true,
      CanvasFactory: OffscreenCanvasFactory,
      FilterFactory: NoFilterFactory,
      // Embedded fonts are loaded into the worker's own font set; an engine
      // without one gets the glyphs drawn as paths instead.
      ownerDocument: { fonts: self.fonts },
      disableFontFace: !self.fonts,
    });
    task.onPassword = (update, reason) => {
      answerPassword = update;
      self.postMessage({ passwordWanted: reason });
    };
    pdf = await task.promise;
    reply(id, { pageCount: pdf.numPages });
  } catch (error) {
    replyError(id, error);
  }
}

/**
 * Draws a page. The page stays open until its canvas has been copied for
 * encoding: an engine may draw lazily, and closing the page first would
 * release images the canvas still has to paint.
 */
async function draw(pageNumber) {
  const page = await pdf.getPage(pageNumber);
  const natural = page.getViewport({ scale: 1 });
  const { scale, width, height } = rasterSize(natural.width, natural.height);
  const canvas = pageCanvas(width, height);
  try {
    drawingPage = pageNumber;
    losses.delete(pageNumber);
    // White under everything: JPEG has no alpha, and a page without a
    // background of its own must not come out black.
    await page.render({ canvas, viewport: page.getViewport({ scale }), intent: 'print', background: '#fff' }).promise;
    const damage = losses.get(pageNumber) ?? null;
    losses.delete(pageNumber);
    return { page, natural, canvas, width, height, damage };
  } catch (error) {
    page.cleanup();
    releaseCanvas(canvas);
    throw error;
  } finally {
    drawingPage = null;
  }
}

function thumbnailOf(canvas) {
  const size = thumbSize(canvas.width, canvas.height);
  const thumb = new OffscreenCanvas(size.width, size.height);
  const context = thumb.getContext('2d');
  context.imageSmoothingQuality = 'high';
  context.drawImage(canvas, 0, 0, size.width, size.height);
  return thumb;
}

/**
 * The page's text runs and links, read apart: a page whose text cannot be
 * read may still have its links, and the other way round. `lost` names
 * what could not be read ('text', 'links'); the page keeps its picture.
 */
async function extrasOf(page, viewport) {
  const index = page.pageNumber - 1;
  const [text, links] = await Promise.allSettled([
    page.getTextContent().then((content) => textRuns(content, viewport)),
    page.getAnnotations({ intent: 'display' }).then((annotations) => pageLinks(annotations, viewport, pdf, index)),
  ]);
  const lost = [];
  for (const [what, result] of [['text', text], ['links', links]]) {
    if (result.status === 'rejected') {
      consoleWarn(`Page ${page.pageNumber}: its ${what} could not be read:`, result.reason);
      lost.push(what);
    }
  }
  return { text: text.value ?? [], links: links.value ?? [], lost };
}

async function encode(id, { page, natural, canvas, width, height, damage }) {
  try {
    // Both copies are taken now; the text is read while they encode.
    const thumb = thumbnailOf(canvas);
    const blobs = Promise.all([
      canvas.convertToBlob({ type: 'image/jpeg', quality: PAGE_QUALITY }),
      thumb.convertToBlob({ type: 'image/jpeg', quality: THUMB_QUALITY }),
    ]);
    const extras = await extrasOf(page, natural);
    page.cleanup();
    const [full, small] = await blobs;
    reply(id, { src: dataUrlOf(full), thumb: dataUrlOf(small), width, height, damage, extras });
  } catch (error) {
    page.cleanup();
    replyError(id, error);
  } finally {
    releaseCanvas(canvas);
  }
}

async function drawQueued() {
  if (drawing) return;
  drawing = true;
  while (queue.length > 0) {
    const { id, pageNumber } = queue.shift();
    let drawn;
    try {
      drawn = await draw(pageNumber);
    } catch (error) {
      replyError(id, error);
      continue;
    }
    await encoding;
    encoding = encode(id, drawn);
  }
  drawing = false;
}

/** The open document's outline; one that cannot be read is an error, for the editor to tell. */
async function outline({ id }) {
  try {
    reply(id, await outlineEntries(pdf));
  } catch (error) {
    consoleWarn('The outline could not be read:', error);
    replyError(id, error);
  }
}

/** Ends the open document and gives back the kept canvases, until the next import. */
async function close() {
  queue.length = 0;
  losses.clear();
  const ending = task;
  task = null;
  pdf = null;
  for (const canvas of spareCanvases.splice(0)) {
    canvas.width = 0;
    canvas.height = 0;
  }
  await ending?.destroy();
}

self.addEventListener('message', ({ data }) => {
  if (data?.type === 'open') {
    open(data);
  } else if (data?.type === 'close') {
    close();
  } else if (data?.type === 'password') {
    answerPassword?.(data.password);
    answerPassword = null;
  } else if (data?.type === 'render') {
    queue.push(data);
    drawQueued();
  } else if (data?.type === 'outline') {
    outline(data);
  }
});

self.postMessage({ ready: { missing: missingHere } });
