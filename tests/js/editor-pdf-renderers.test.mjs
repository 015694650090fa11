// The PDF page renderers without a browser: how many there are, how pages
// are handed out to four of them (order, bounded pages in memory, failures),
// and how the pool keeps them warm and ends them after a quiet while.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { MAX_RENDERERS, rendererCount, renderersFor } from '../../web/editor/pdf/renderer-count.js';
import { renderInOrder } from '../../web/editor/pdf/page-scheduler.js';
import { QUIET_MS, RenderPool } from '../../web/editor/pdf/render-pool.js';

test('one renderer per core but one, at least one and at most four; a forced count wins', () => {
  const cases = [
    // cores, forced, renderers
    [undefined, null, 1],
    [1, null, 1],
    [2, null, 1],
    [4, null, 3],
    [5, null, 4],
    [64, null, MAX_RENDERERS],
    [2, 4, 4],
    [16, 1, 1],
    [2, 0, 1],
    [2, Number.NaN, 1],
    [2, 1000, 8],
  ];
  for (const [cores, forced, expected] of cases) assert.equal(rendererCount(cores, forced), expected, `${cores} cores, forced ${forced}`);
});

test('a document keeps only as many renderers busy as its pages fill and its copies fit in memory', () => {
  const MB = 1024 * 1024;
  const cases = [
    // bytes, pages, available, renderers
    [MB, 1, 4, 1],
    [MB, 2, 4, 1],
    [MB, 3, 4, 2],
    [MB, 50, 4, 4],
    [MB, 50, 1, 1],
    [200 * MB, 50, 4, 2],
    [600 * MB, 50, 4, 1],
    [0, 50, 4, 4],
  ];
  for (const [bytes, pages, available, expected] of cases) {
    assert.equal(renderersFor({ bytes, pages, available, perRenderer: 2 }), expected, `${bytes} bytes, ${pages} pages`);
  }
});

/** Stand-in renderers whose pages finish when `finish` says; they record what is asked of them at a time. */
function fakeRenderers(count) {
  const waiting = [];
  const stats = { most: 0, mostTotal: 0, drawn: [], calls: 0 };
  const renderers = Array.from({ length: count }, (_, index) => {
    const renderer = {
      index,
      asked: 0,
      render(pageNumber) {
        renderer.asked += 1;
        stats.calls += 1;
        stats.most = Math.max(stats.most, renderer.asked);
        stats.mostTotal = Math.max(stats.mostTotal, renderers.reduce((sum, r) => sum + r.asked, 0));
        return new Promise((resolve, reject) => waiting.push({ renderer, pageNumber, resolve, reject }));
      },
    };
    return renderer;
  });
  /** Finishes one waiting page, picked by `pick` from those waiting; false when none waits. */
  const finish = async (pick, fail = false) => {
    await new Promise((resolve) => setImmediate(resolve));
    if (waiting.length === 0) return false;
    const [job] = waiting.splice(pick(waiting.length), 1);
    job.renderer.asked -= 1;
    stats.drawn.push(job.pageNumber);
    if (fail) job.reject(new Error('Bad XObject'));
    else job.resolve(`page ${job.pageNumber} by ${job.renderer.index}`);
    return true;
  };
  return { renderers, stats, finish, waiting };
}

/** A repeatable shuffle, so pages finish out of order the same way every run. */
function seeded(seed) {
  let state = seed;
  return (size) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % size;
  };
}

test('four renderers: pages come back in page order, each asked at most two at a time, each page drawn once', async () => {
  const { renderers: [first, ...helpers], stats, finish } = fakeRenderers(4);
  const opened = [];
  const progress = [];
  const done = renderInOrder({
    pageCount: 30,
    first,
    helpers,
    open: async (helper) => opened.push(helper.index),
    perRenderer: 2,
    onProgress: (page, pages) => progress.push([page, pages]),
  });
  const pick = seeded(7);
  let settled = false;
  done.then(() => { settled = true; });
  while (!settled && await finish(pick));
  const results = await done;
  assert.equal(results.length, 30);
  results.forEach((result, i) => assert.match(result, new RegExp(`^page ${i + 1} by `)));
  assert.deepEqual(opened.sort(), [1, 2, 3]);
  assert.deepEqual([...stats.drawn].sort((a, b) => a - b), Array.from({ length: 30 }, (_, i) => i + 1));
  assert.notDeepEqual(stats.drawn, [...stats.drawn].sort((a, b) => a - b), 'the pages finished out of order');
  assert.equal(stats.most, 2);
  assert.ok(stats.mostTotal <= 8, `${stats.mostTotal} pages in memory at once`);
  assert.ok(new Set(results.map((r) => r.split(' by ')[1])).size === 4, 'all four drew pages');
  assert.deepEqual(progress[0], [1, 30]);
  assert.deepEqual(progress.at(-1), [30, 30]);
  assert.ok(progress.every(([page], i) => i === 0 || page >= progress[i - 1][0]), 'progress never goes back');
});

test('a page that fails fails the document with its number, and no further page is handed out', async () => {
  const { renderers: [first, ...helpers], stats, finish, waiting } = fakeRenderers(4);
  const done = renderInOrder({ pageCount: 20, first, helpers, open: async () => {}, perRenderer: 2 });
  done.catch(() => {});
  await finish(() => 0);
  const failing = waiting.find((job) => job.pageNumber === 3);
  assert.ok(failing, 'page 3 was handed out');
  await finish(() => waiting.indexOf(failing), true);
  await assert.rejects(done, { message: 'page 3: Bad XObject' });
  const calls = stats.calls;
  while (await finish(() => 0));
  assert.equal(stats.calls, calls, 'the pages already asked finish, and none is added');
});

test('a helper that cannot open the document fails it', async () => {
  const { renderers: [first, helper], finish } = fakeRenderers(2);
  const done = renderInOrder({
    pageCount: 6, first, helpers: [helper], open: () => Promise.reject(new Error('Invalid PDF structure.')), perRenderer: 2,
  });
  done.catch(() => {});
  await finish(() => 0);
  await assert.rejects(done, /Invalid PDF structure/);
});

/** A pool over stand-in renderers that record their lives. */
function poolOf(size) {
  const started = [];
  const pool = new RenderPool({
    size,
    start: () => {
      const renderer = {
        ended: false,
        closed: 0,
        closeDocument() { renderer.closed += 1; },
        terminate() { renderer.ended = true; },
      };
      started.push(renderer);
      return renderer;
    },
  });
  return { pool, started };
}

test('the pool starts its renderers warm, lends them to imports and ends them after a quiet while', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const { pool, started } = poolOf(4);
    pool.warm();
    assert.equal(started.length, 4);
    pool.warm();
    assert.equal(started.length, 4, 'warming again starts nothing');

    // An import keeps them, however long it runs.
    const taken = pool.take();
    assert.deepEqual(taken, started);
    mock.timers.tick(QUIET_MS * 3);
    assert.equal(pool.running, 4);
    pool.giveBack();
    assert.ok(started.every((renderer) => renderer.closed === 1), 'each closed the import\'s document');

    // A quiet while after the import, they end; a drag of files starts them anew.
    mock.timers.tick(QUIET_MS - 1);
    assert.equal(pool.running, 4);
    mock.timers.tick(1);
    assert.equal(pool.running, 0);
    assert.ok(started.every((renderer) => renderer.ended));
    pool.warm();
    assert.equal(started.length, 8);

    // A warm-up moves the quiet end on.
    mock.timers.tick(QUIET_MS - 10);
    pool.warm();
    mock.timers.tick(QUIET_MS - 10);
    assert.equal(pool.running, 4);
    mock.timers.tick(10);
    assert.equal(pool.running, 0);
  } finally {
    mock.timers.reset();
  }
});

test('renderers ended by a cancelled import are replaced when it gives them back, the others kept', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const { pool, started } = poolOf(4);
    const taken = pool.take();
    taken[0].terminate();
    taken[2].terminate();
    pool.giveBack();
    assert.equal(taken[0].closed, 0, 'an ended renderer is not asked to close');
    assert.equal(taken[1].closed, 1);
    assert.equal(pool.running, 4);
    assert.equal(started.length, 6);
    assert.deepEqual(pool.take(), [taken[1], taken[3], started[4], started[5]]);
  } finally {
    mock.timers.reset();
  }
});
