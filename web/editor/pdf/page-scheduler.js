// Hands a PDF's pages out to its renderers as they get free and puts what
// comes back in page order. Pure: Node's tests drive it with stand-in
// renderers.

/** A page that could not be drawn; the file opened. */
export class PageFailed extends Error {
  constructor(pageNumber, error) {
    super(`page ${pageNumber}: ${error?.message ?? error}`, { cause: error });
    this.name = 'PageFailed';
    this.pageNumber = pageNumber;
  }
}

/**
 * Draws pages 1 to `pageCount`. `first`, the renderer that opened the
 * document, starts at once; each of `helpers` once `open(helper)` has
 * opened it there too. No renderer is asked more than `perRenderer` pages
 * at a time (one to draw, the next ready behind it), so no more pages are
 * in memory than the renderers hold. Resolves with each `render(page)`'s
 * result in page order; fails with the first failure, a page's as
 * "page N: …". `onProgress(page, pageCount)` names the page under way,
 * counting those finished ("page 3" once two have).
 */
export function renderInOrder({ pageCount, first, helpers = [], open, perRenderer, onProgress }) {
  return new Promise((resolve, reject) => {
    const results = new Array(pageCount);
    const asked = new Map();
    let nextPage = 1;
    let finished = 0;
    let failed = false;
    const fail = (error) => {
      failed = true;
      reject(error);
    };
    const feed = (renderer) => {
      while (!failed && (asked.get(renderer) ?? 0) < perRenderer && nextPage <= pageCount) {
        const pageNumber = nextPage++;
        asked.set(renderer, (asked.get(renderer) ?? 0) + 1);
        renderer.render(pageNumber).then((result) => {
          results[pageNumber - 1] = result;
          asked.set(renderer, asked.get(renderer) - 1);
          finished += 1;
          if (finished === pageCount) {
            resolve(results);
            return;
          }
          onProgress?.(Math.min(finished + 1, pageCount), pageCount);
          feed(renderer);
        }, (error) => fail(new PageFailed(pageNumber, error)));
      }
    };
    onProgress?.(1, pageCount);
    feed(first);
    for (const helper of helpers) open(helper).then(() => feed(helper), fail);
  });
}
