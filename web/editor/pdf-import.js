// PDF pages become JPEG pages. The page renderers (pdf/renderers.js: module
// workers, each with its own PDF.js, kept warm between imports) each open
// the document and draw the pages handed to them, 2000 px on the long side
// on white, as JPEG data URLs with a small thumbnail. Pages come back in
// whatever order they finish and are put back in page order. An import
// takes the renderers for its batch and gives them back at its end, or ends
// them at once when it is cancelled. Each page also keeps its text, links
// and outline entries (pdf-extras.js), which a book shows when the user
// asks for them.
import { takeNextId } from './pages.js';
import { keptExtras } from './pdf-extras.js';
import { pdfPageName } from './rules.js';
import { renderers } from './pdf/renderers.js';
import { renderInOrder } from './pdf/page-scheduler.js';

export { PageFailed } from './pdf/page-scheduler.js';
import { renderersFor } from './pdf/renderer-count.js';

// Pages asked of a renderer at a time: one to draw, the next ready behind it.
const PER_RENDERER = 2;
// PDF.js's reason for asking again.
const WRONG_PASSWORD = 2;

// Tells the PDFs of a session apart, so that a page's internal links find their own document's pages.
let nextDocId = 1;

/** The user's Cancel. */
export class ImportCancelled extends Error {
  constructor() {
    super('Import cancelled.');
    this.name = 'ImportCancelled';
  }
}

/** A reason to refuse a file that is whole in itself (its text is shown as it is). */
export class ImportRefused extends Error {
  constructor(message) {
    super(message);
    this.name = 'ImportRefused';
  }
}

/** The user gave no password for a protected PDF. */
export class NoPassword extends Error {
  constructor() {
    super('no password was given.');
    this.name = 'NoPassword';
  }
}

/** The outline entries by the 0-based page they lead to. */
function outlineByPage(outline) {
  const byPage = new Map();
  for (const entry of outline) {
    if (!byPage.has(entry.index)) byPage.set(entry.index, []);
    byPage.get(entry.index).push(entry);
  }
  return byPage;
}

/**
 * Imports the PDFs of one batch with the warm renderers, taken with the
 * first PDF and kept for every PDF of the batch; `close` gives them back.
 */
export class PdfImporter {
  #clients = null;

  #renderers() {
    this.#clients ??= renderers.take();
    return this.#clients;
  }

  /**
   * The pages of a PDF file: `pages`, its page records (with thumbnails,
   * `source`, their place in this PDF, and `extras`) in page order;
   * `damaged`, `{ name, kind }` for each page drawn without part of itself
   * ('image' for an image that could not be decoded, 'content' for the
   * rest of the page); and `unread`, `{ name, lost }` for each page whose
   * text or links (`lost`: 'text', 'links') could not be read, and for the
   * file when its outline could not ('outline').
   *
   * - `onProgress(page, pages)`: told which page is under way, counting the
   *   pages finished so far ("page 3 of 10" once two have finished).
   * - `askPassword(fileName, { wrong, signal })`: resolves with a password,
   *   or null to give up; without it, a protected PDF fails.
   * - `signal`: aborting it ends the renderers at once (this importer is
   *   done then) and rejects with `ImportCancelled`.
   *
   * Fails with the library's error for a damaged or non-PDF file,
   * `NoPassword` when the user gives none, `PageFailed` for a page that
   * could not be drawn.
   */
  importPdf(file, { onProgress, askPassword, signal } = {}) {
    return this.#untilCancelled(signal, (whileRunning) => this.#import(file, { onProgress, askPassword, signal, whileRunning }));
  }

  /**
   * Whether the PDF opens, without drawing anything: resolves with its page
   * count (null for a protected PDF, which is asked for its password only
   * when it is imported), fails with the library's error. Each PDF of a
   * batch is checked before any is drawn, so a bad one is found at once.
   */
  check(file, { signal } = {}) {
    return this.#untilCancelled(signal, async (whileRunning) => {
      const [first] = this.#renderers();
      const locked = new Error('protected');
      // The renderer would wait for a password it is not given: it ends, and the next job gets new ones.
      const whenLocked = () => first.fail(locked);
      try {
        const { pageCount } = await whileRunning(first.open(file, null, whenLocked));
        return pageCount;
      } catch (error) {
        if (error !== locked) throw error;
        this.close();
        return null;
      }
    });
  }

  /** Runs `job(whileRunning)`; aborting `signal` ends the renderers at once and fails it with ImportCancelled. */
  async #untilCancelled(signal, job) {
    if (signal?.aborted) throw new ImportCancelled();
    let cancel;
    const cancelled = new Promise((_, reject) => {
      cancel = () => {
        for (const client of this.#clients ?? []) client.terminate();
        reject(new ImportCancelled());
      };
    });
    cancelled.catch(() => {});
    signal?.addEventListener('abort', cancel);
    try {
      return await job((promise) => Promise.race([promise, cancelled]));
    } finally {
      signal?.removeEventListener('abort', cancel);
    }
  }

  async #import(file, { onProgress, askPassword, signal, whileRunning }) {
    const [first, ...helpers] = this.#renderers();
    let password = null;
    const wanted = async (reason) => {
      try {
        const answer = askPassword ? await askPassword(file.name, { wrong: reason === WRONG_PASSWORD, signal }) : null;
        if (answer === null) throw new NoPassword();
        password = answer;
        first.answerPassword(answer);
      } catch (error) {
        // The renderer waits on the prompt and cannot be told to stop: it ends.
        first.fail(error);
      }
    };
    const { pageCount } = await whileRunning(first.open(file, null, wanted));
    if (pageCount === 0) throw new ImportRefused(`${file.name} has no pages.`);
    const used = renderersFor({ bytes: file.size, pages: pageCount, available: helpers.length + 1, perRenderer: PER_RENDERER });
    const [rasters, outline] = await whileRunning(Promise.all([
      renderInOrder({
        pageCount,
        first,
        // The others open the document only now that it is known to open, and how.
        helpers: helpers.slice(0, used - 1),
        open: (helper) => helper.open(file, password),
        perRenderer: PER_RENDERER,
        onProgress,
      }),
      first.outline().catch(() => null),
    ]));
    return this.#pagesOf(file, rasters, outline);
  }

  #pagesOf(file, rasters, outline) {
    const doc = nextDocId++;
    const pages = [];
    const damaged = [];
    const unread = outline === null ? [{ name: file.name, lost: ['outline'] }] : [];
    const outlineOf = outlineByPage(outline ?? []);
    rasters.forEach(({ damage, extras, ...raster }, index) => {
      const page = {
        id: takeNextId(),
        name: pdfPageName(file.name, index + 1),
        ...raster,
        source: { doc, index },
        extras: keptExtras(extras, doc, outlineOf.get(index)),
      };
      pages.push(page);
      if (damage) damaged.push({ name: page.name, kind: damage });
      if (extras.lost.length > 0) unread.push({ name: `${file.name} p${index + 1}`, lost: extras.lost });
    });
    return { pages, damaged, unread };
  }

  /** Gives the renderers back for the next import; those ended by a cancel are replaced. */
  close() {
    if (this.#clients) renderers.giveBack();
    this.#clients = null;
  }
}
