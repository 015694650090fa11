// `for await` over a ReadableStream, for engines that cannot do it yet.
// WebKitGTK 2.50 has neither ReadableStream.prototype[Symbol.asyncIterator]
// nor `values()` (Safari gained them in version 27), and PDF.js reads a
// page's text with `for await (const chunk of stream)`: without this, every
// page's text fails in the host with a TypeError. Imported before PDF.js;
// an engine that has its own iteration keeps it.

/**
 * The stream's async iterator, as the Streams standard defines `values()`:
 * it locks the stream, reads chunk after chunk and releases the lock at the
 * end; leaving early (`break`, an exception) cancels the stream unless
 * `preventCancel` is set.
 */
export function streamValues({ preventCancel = false } = {}) {
  const reader = this.getReader();
  let done = false;
  const finish = () => {
    done = true;
    reader.releaseLock();
  };
  return {
    async next() {
      if (done) return { value: undefined, done: true };
      let result;
      try {
        result = await reader.read();
      } catch (error) {
        finish();
        throw error;
      }
      if (result.done) finish();
      return result;
    },
    async return(value) {
      if (!done) {
        const cancelled = preventCancel ? undefined : reader.cancel(value);
        finish();
        await cancelled;
      }
      return { value, done: true };
    },
    [Symbol.asyncIterator]() {
      return this;
    },
  };
}

/** Gives `Stream` (ReadableStream by default) async iteration where it has none; whether it did. */
export function installStreamIteration(Stream = globalThis.ReadableStream) {
  if (typeof Stream !== 'function' || typeof Stream.prototype[Symbol.asyncIterator] === 'function') return false;
  const method = { value: streamValues, writable: true, configurable: true };
  Object.defineProperty(Stream.prototype, 'values', method);
  Object.defineProperty(Stream.prototype, Symbol.asyncIterator, method);
  return true;
}

installStreamIteration();
