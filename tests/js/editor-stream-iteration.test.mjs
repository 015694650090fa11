// The stand-in for ReadableStream iteration (WebKitGTK has none, and PDF.js
// reads a page's text with `for await`): Node's real streams iterated
// through it read every chunk, cancel when left early, unlock at the end and
// pass errors on, as the Streams standard asks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installStreamIteration, streamValues } from '../../web/editor/pdf/stream-iteration.js';

/** A stream of `chunks` that records being cancelled; `failAt` makes that pull fail. */
function source(chunks, { failAt = -1 } = {}) {
  const log = { cancelled: null };
  let next = 0;
  const stream = new ReadableStream({
    pull(controller) {
      if (next === failAt) controller.error(new TypeError('broken chunk'));
      else if (next < chunks.length) controller.enqueue(chunks[next]);
      else controller.close();
      next += 1;
    },
    cancel(reason) {
      log.cancelled = { reason };
    },
  }, { highWaterMark: 0 });
  return { stream, log };
}

/** `stream` iterable only through the stand-in. */
const through = (stream, options) => ({ [Symbol.asyncIterator]: () => streamValues.call(stream, options) });

test('reads every chunk in order and unlocks the stream at the end', async () => {
  const { stream, log } = source(['a', 'b', 'c']);
  const read = [];
  for await (const chunk of through(stream)) read.push(chunk);
  assert.deepEqual(read, ['a', 'b', 'c']);
  assert.equal(stream.locked, false);
  assert.equal(log.cancelled, null);
});

test('leaving early cancels the stream, unless asked not to', async () => {
  for (const [preventCancel, cancelled, rest] of [[false, { reason: undefined }, []], [true, null, ['b', 'c']]]) {
    const { stream, log } = source(['a', 'b', 'c']);
    for await (const chunk of through(stream, { preventCancel })) {
      assert.equal(chunk, 'a');
      break;
    }
    assert.deepEqual(log.cancelled, cancelled, `preventCancel ${preventCancel}`);
    assert.equal(stream.locked, false);
    const left = [];
    for await (const chunk of through(stream)) left.push(chunk);
    assert.deepEqual(left, rest);
  }
});

test('a stream that fails fails the loop with its error, and is unlocked', async () => {
  const { stream } = source(['a', 'b'], { failAt: 1 });
  const read = [];
  await assert.rejects(async () => {
    for await (const chunk of through(stream)) read.push(chunk);
  }, /broken chunk/);
  assert.deepEqual(read, ['a']);
  assert.equal(stream.locked, false);
});

test('installs only where the engine has no iteration of its own', async () => {
  assert.equal(installStreamIteration(ReadableStream), false, "Node's own is kept");
  assert.notEqual(ReadableStream.prototype.values, streamValues);

  // A stream class without iteration, as in WebKitGTK 2.50.
  class BareStream {
    constructor(chunks) {
      this.inner = source(chunks).stream;
    }

    getReader() {
      return this.inner.getReader();
    }
  }
  assert.equal(installStreamIteration(BareStream), true);
  assert.equal(BareStream.prototype.values, streamValues);
  const read = [];
  for await (const chunk of new BareStream(['x', 'y'])) read.push(chunk);
  assert.deepEqual(read, ['x', 'y']);
  assert.equal(installStreamIteration(BareStream), false, 'installed once');
  assert.equal(installStreamIteration(undefined), false, 'an engine without streams is left alone');
});
