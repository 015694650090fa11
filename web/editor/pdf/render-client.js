// The editor's side of one PDF page renderer (render-worker.js): its start,
// requests with answers, the worker's password prompts, and the end of the
// worker. One renderer opens one document at a time; opening another closes
// the last.

/** Where the app serves PDF.js's decoders, CMaps, fonts and colour profiles. */
const DATA_URL = new URL('/pdfjs/', self.location.href).href;

export class RenderClient {
  #worker;
  #pending = new Map();
  #nextId = 1;
  #onPasswordWanted = null;
  #markReady;
  #markFailed;
  /** True once the worker has stopped, failed or been ended. */
  ended = false;
  /**
   * Resolves with the worker's engine report, `{ missing }` (the names of
   * the features it lacks), once it has loaded; fails when it cannot start.
   */
  ready;

  constructor() {
    this.#worker = new Worker(new URL('./render-worker.js', import.meta.url), { type: 'module', name: 'PDF pages' });
    this.#worker.addEventListener('message', ({ data }) => this.#receive(data));
    this.ready = new Promise((resolve, reject) => {
      this.#markReady = resolve;
      this.#markFailed = reject;
    });
    this.ready.catch(() => {});
    // A worker that cannot start (or fails) ends, and fails whatever was asked of it.
    this.#worker.addEventListener('error', (event) => {
      event.preventDefault();
      const error = new Error(event.message || 'The PDF renderer stopped unexpectedly');
      this.#markFailed(error);
      this.fail(error);
    });
  }

  #receive(message) {
    if (message?.ready) {
      this.#markReady(message.ready);
      return;
    }
    if (message?.passwordWanted) {
      this.#onPasswordWanted?.(message.passwordWanted);
      return;
    }
    // Anything else without an id of ours (PDF.js greets its host) is not for us.
    const request = this.#pending.get(message?.id);
    if (!request) return;
    this.#pending.delete(message.id);
    if (message.error) request.reject(Object.assign(new Error(message.error.message), { name: message.error.name }));
    else request.resolve(message.value);
  }

  #failAll(error) {
    for (const { reject } of this.#pending.values()) reject(error);
    this.#pending.clear();
  }

  #request(type, fields) {
    const id = this.#nextId++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#worker.postMessage({ id, type, ...fields });
    });
  }

  /**
   * Opens the document: resolves with `{ pageCount }`. `onPasswordWanted(reason)`
   * is called when the document asks for a password (reason 2: the last was wrong).
   */
  open(file, password, onPasswordWanted = null) {
    this.#onPasswordWanted = onPasswordWanted;
    return this.#request('open', { file, password, dataUrl: DATA_URL });
  }

  answerPassword(password) {
    this.#worker.postMessage({ type: 'password', password });
  }

  /**
   * Resolves with `{ src, thumb, width, height, damage, extras }` for the
   * 1-based page; `damage` is null, 'image' or 'content'; `extras` holds
   * its text runs and links (see page-extras.js) and `lost`, what of the
   * two could not be read.
   */
  render(pageNumber) {
    return this.#request('render', { pageNumber });
  }

  /** Resolves with the open document's outline entries, `{ title, depth, order, index }`. */
  outline() {
    return this.#request('outline', {});
  }

  /** Closes the open document, giving back its memory; what was still asked of it is forgotten. */
  closeDocument() {
    this.#worker.postMessage({ type: 'close' });
    this.#pending.clear();
  }

  /** Ends the worker and fails what it was asked with `error`. */
  fail(error) {
    this.ended = true;
    this.#worker.terminate();
    this.#failAll(error);
  }

  /** Ends the worker at once, even in the middle of a page; nothing it was asked settles any more. */
  terminate() {
    this.ended = true;
    this.#worker.terminate();
    this.#pending.clear();
  }
}
