// PDF pages become JPEG pages. Two workers (two cores' worth) each open the
// document with their own PDF.js and draw the pages handed to them, 2000 px
// on the long side on white, as JPEG data URLs with a small thumbnail. Pages
// come back in whatever order they finish and are put back in page order.
// The workers end with the call, or at once when it is cancelled.
import { takeNextId } from './pages.js';
import { pdfPageName } from './rules.js';
import { RenderClient } from './pdf/render-client.js';

const WORKERS = 2;
// Pages asked of a worker at a time: one to draw, the next ready behind it.
const PER_WORKER = 2;
// PDF.js's reason for asking again.
const WRONG_PASSWORD = 2;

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

function pageFailure(pageNumber, error) {
  return Object.assign(new Error(`page ${pageNumber}: ${error?.message ?? error}`), { cause: error });
}

/**
 * The pages of a PDF file: `pages`, its page records (with thumbnails) in
 * page order, and `damaged`, `{ name, kind }` for each page drawn without
 * part of itself ('image' for an image that could not be decoded,
 * 'content' for the rest of the page).
 *
 * - `onProgress(page, pages)`: told which page is under way, counting the
 *   pages finished so far ("page 3 of 10" once two have finished).
 * - `askPassword(fileName, { wrong, signal })`: resolves with a password,
 *   or null to give up; without it, a protected PDF fails.
 * - `signal`: aborting it ends the workers at once and rejects with
 *   `ImportCancelled`.
 *
 * Fails with the library's error for a damaged or non-PDF file.
 */
export async function importPdf(file, { onProgress, askPassword, signal } = {}) {
  if (signal?.aborted) throw new ImportCancelled();
  const clients = [];
  let cancel;
  const cancelled = new Promise((_, reject) => { cancel = () => reject(new ImportCancelled()); });
  cancelled.catch(() => {});
  signal?.addEventListener('abort', cancel);
  const whileRunning = (promise) => Promise.race([promise, cancelled]);
  try {
    let password = null;
    const first = new RenderClient(async (reason) => {
      try {
        const answer = askPassword ? await askPassword(file.name, { wrong: reason === WRONG_PASSWORD, signal }) : null;
        if (answer === null) {
          first.fail(new Error('no password was given.'));
          return;
        }
        password = answer;
        first.answerPassword(answer);
      } catch (error) {
        first.fail(error);
      }
    });
    clients.push(first);
    const { pageCount } = await whileRunning(first.open(file, null));
    if (pageCount === 0) throw new ImportRefused(`${file.name} has no pages.`);

    const helpers = [];
    for (let i = 1; i < Math.min(WORKERS, pageCount); i += 1) {
      const helper = new RenderClient();
      clients.push(helper);
      helpers.push(helper);
    }
    const rasters = new Array(pageCount);
    let nextPage = 1;
    let finished = 0;
    onProgress?.(1, pageCount);
    await whileRunning(new Promise((resolve, reject) => {
      const inFlight = new Map(clients.map((client) => [client, 0]));
      const feed = (client) => {
        while (inFlight.get(client) < PER_WORKER && nextPage <= pageCount) {
          const pageNumber = nextPage++;
          inFlight.set(client, inFlight.get(client) + 1);
          client.render(pageNumber).then((raster) => {
            rasters[pageNumber - 1] = raster;
            inFlight.set(client, inFlight.get(client) - 1);
            finished += 1;
            if (finished === pageCount) {
              resolve();
              return;
            }
            onProgress?.(Math.min(finished + 1, pageCount), pageCount);
            feed(client);
          }, (error) => reject(pageFailure(pageNumber, error)));
        }
      };
      feed(first);
      for (const helper of helpers) helper.open(file, password).then(() => feed(helper), reject);
    }));
    const pages = [];
    const damaged = [];
    rasters.forEach(({ damage, ...raster }, index) => {
      const page = { id: takeNextId(), name: pdfPageName(file.name, index + 1), ...raster };
      pages.push(page);
      if (damage) damaged.push({ name: page.name, kind: damage });
    });
    return { pages, damaged };
  } finally {
    signal?.removeEventListener('abort', cancel);
    for (const client of clients) client.terminate();
  }
}
