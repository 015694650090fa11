// The PDF page renderers, kept warm between imports. Starting one (a module
// worker loading PDF.js) takes longer than drawing a simple page, so they
// are started before they are needed: once the editor is idle after
// loading, and again when files are on their way (a drag over the window,
// a file picker opening). An import takes them and gives them back; after a
// quiet while without imports they end, giving back their memory. Pure:
// the renderers come from `start` and the clock from `timers`, so Node's
// tests drive it.

/** Renderers end after this long without an import. */
export const QUIET_MS = 120_000;

export class RenderPool {
  #renderers = [];
  #size;
  #start;
  #quietMs;
  #timers;
  #quietTimer = null;
  #taken = false;

  /**
   * `start()` makes a renderer: an object with `ended` (true once it has
   * stopped or failed), `closeDocument()` and `terminate()`.
   */
  constructor({ size, start, quietMs = QUIET_MS, timers = globalThis }) {
    this.#size = size;
    this.#start = start;
    this.#quietMs = quietMs;
    this.#timers = timers;
  }

  /** How many renderers an import gets. */
  get size() {
    return this.#size;
  }

  /** How many renderers are running. */
  get running() {
    this.#prune();
    return this.#renderers.length;
  }

  /** Starts the renderers that are not running; unless taken, they end after a quiet while. */
  warm() {
    this.#prune();
    while (this.#renderers.length < this.#size) this.#renderers.push(this.#start());
    if (!this.#taken) this.#armQuiet();
  }

  /** The renderers for an import, started if need be; they stay until given back. */
  take() {
    this.#taken = true;
    this.#clearQuiet();
    this.warm();
    return [...this.#renderers];
  }

  /**
   * The import is over: the renderers close its documents and wait for the
   * next. Those that ended meanwhile (a cancelled import ends them
   * mid-page) are started anew, so that a second try starts at once too.
   */
  giveBack() {
    this.#taken = false;
    this.#prune();
    for (const renderer of this.#renderers) renderer.closeDocument();
    this.warm();
  }

  /** Ends every renderer now. */
  retire() {
    this.#clearQuiet();
    for (const renderer of this.#renderers) renderer.terminate();
    this.#renderers = [];
  }

  #prune() {
    this.#renderers = this.#renderers.filter((renderer) => !renderer.ended);
  }

  #armQuiet() {
    this.#clearQuiet();
    this.#quietTimer = this.#timers.setTimeout(() => {
      this.#quietTimer = null;
      if (!this.#taken) this.retire();
    }, this.#quietMs);
  }

  #clearQuiet() {
    if (this.#quietTimer !== null) this.#timers.clearTimeout(this.#quietTimer);
    this.#quietTimer = null;
  }
}
