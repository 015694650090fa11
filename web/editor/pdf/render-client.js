// The editor's side of one PDF page renderer (render-worker.js): requests
// with answers, the worker's password prompts, and the end of the worker.
// One renderer opens one document at a time; opening another closes the last.

/** Where the app serves PDF.js's decoders, CMaps, fonts and colour profiles. */
const DATA_URL = new URL('/pdfjs/', self.location.href).href;

export class RenderClient {
  #worker;
  #pending = new Map();
  #nextId = 1;
  #onPasswordWanted = null;

  constructor() {
    this.#worker = new Worker(new URL('./render-worker.js', import.meta.url), { type: 'module', name: 'PDF pages' });
    this.#worker.addEventListener('message', ({ data }) => this.#receive(data));
    // A worker that cannot start (or dies) fails whatever was asked of it.
    this.#worker.addEventListener('error', (event) => {
      event.preventDefault();
      this.#failAll(new Error(event.message || 'The PDF renderer stopped unexpectedly'));
    });
  }

  #receive(message) {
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
   * its text runs and links (see page-extras.js), or is null.
   */
  render(pageNumber) {
    return this.#request('render', { pageNumber });
  }

  /** Resolves with the open document's outline entries, `{ title, depth, order, index }`. */
  outline() {
    return this.#request('outline', {});
  }

  /** Ends the worker and fails what it was asked with `error`. */
  fail(error) {
    this.#worker.terminate();
    this.#failAll(error);
  }

  /** Ends the worker at once, even in the middle of a page; nothing it was asked settles any more. */
  terminate() {
    this.#worker.terminate();
    this.#pending.clear();
  }
}
