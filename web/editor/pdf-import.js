// PDF pages become JPEG pages. Two workers (two cores' worth) each open the
// document with their own PDF.js and draw the pages handed to them, 2000 px
// on the long side on white, as JPEG data URLs with a small thumbnail. Pages
// come back in whatever order they finish and are put back in page order.
// The workers serve the PDFs of one batch and end with it, or at once when
// it is cancelled. Each page also keeps its text, links and outline entries
// (pdf-extras.js), which a book shows when the user asks for them.
import { takeNextId } from './pages.js';
import { keptExtras } from './pdf-extras.js';
import { pdfPageName } from './rules.js';
import { RenderClient } from './pdf/render-client.js';

const WORKERS = 2;
// Pages asked of a worker at a time: one to draw, the next ready behind it.
const PER_WORKER = 2;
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

/** A page that could not be drawn; the file opened. */
export class PageFailed extends Error {
  constructor(pageNumber, error) {
    super(`page ${pageNumber}: ${error?.message ?? error}`, { cause: error });
    this.name = 'PageFailed';
    this.pageNumber = pageNumber;
  }
}

/**
 * Imports the PDFs of one batch. Its two renderers start with the first
 * PDF and serve every PDF of the batch; `close` ends them.
 */
export class PdfImporter {
  #clients = [];

  #renderers() {
    // Both start at once, so the second loads while the first opens the document.
    while (this.#clients.length < WORKERS) this.#clients.push(new RenderClient());
    return this.#clients;
  }

  /**
   * The pages of a PDF file: `pages`, its page records (with thumbnails,
   * `source`, their place in this PDF, and `extras`) in page order, and `damaged`, `{ name, kind }` for each page drawn without
   * part of itself ('image' for an image that could not be decoded,
   * 'content' for the rest of the page).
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
        this.close();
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
    const [rasters, outline] = await whileRunning(Promise.all([
      this.#renderAll(file, password, pageCount, [first, ...helpers], onProgress),
      first.outline(),
    ]));
    const doc = nextDocId++;
    const pages = [];
    const damaged = [];
    const outlineOf = new Map();
    for (const entry of outline) {
      if (!outlineOf.has(entry.index)) outlineOf.set(entry.index, []);
      outlineOf.get(entry.index).push(entry);
    }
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
    });
    return { pages, damaged };
  }

  /** Hands the pages out to the renderers as they get free; resolves with the rasters in page order. */
  #renderAll(file, password, pageCount, [first, ...helpers], onProgress) {
    return new Promise((resolve, reject) => {
      const rasters = new Array(pageCount);
      const inFlight = new Map();
      let nextPage = 1;
      let finished = 0;
      const feed = (client) => {
        while ((inFlight.get(client) ?? 0) < PER_WORKER && nextPage <= pageCount) {
          const pageNumber = nextPage++;
          inFlight.set(client, (inFlight.get(client) ?? 0) + 1);
          client.render(pageNumber).then((raster) => {
            rasters[pageNumber - 1] = raster;
            inFlight.set(client, inFlight.get(client) - 1);
            finished += 1;
            if (finished === pageCount) {
              resolve(rasters);
              return;
            }
            onProgress?.(Math.min(finished + 1, pageCount), pageCount);
            feed(client);
          }, (error) => reject(new PageFailed(pageNumber, error)));
        }
      };
      onProgress?.(1, pageCount);
      feed(first);
      // The others open the document only now that it is known to open, and how.
      if (pageCount > 1) for (const helper of helpers) helper.open(file, password).then(() => feed(helper), reject);
    });
  }

  /** Ends the renderers at once, even in the middle of a page. */
  close() {
    for (const client of this.#clients) client.terminate();
    this.#clients = [];
  }
}
