// A big book in the real host: a 300-page book of about 90 MB previewed and
// saved in the host's test build (WebKitGTK under Xvfb), each split into its
// stages, against the floors of the same bytes:
//
//   cp      copying the saved book (and copying it, then sync)
//   open    a bare WebKitGTK view opening the saved book from disk, up to
//           its load event: what the engine itself needs to read the book
//
// Preview, from the click to the frame's load event:
//   build     the generator joining the document           (page marks)
//   encode    UTF-8 bytes from it                           (page marks)
//   bridge    the bytes to the host until set_preview runs (mark to event)
//   answer    set_preview's answer back in the page
//   frame     the preview scheme serving the book and WebKit reading it
// Save, from the click to the page seeing the written path:
//   build, encode, bridge as above (save_flipbook), then
//   write     the scripted dialog's answer to the page seeing the path
//             (the file written, flushed to disk and named)
//
// Goal: each of preview and save within 3× cp plus the engine's own open.
// Memory: peak resident size of the host process and of its WebKit web
// process during each, sampled every 50 ms. Reported; the goal is printed as
// met or not.
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { startViewer } from '../tests/gui/lib/book-webkit.mjs';
import { copyFloor, eventClock, loadPages, median } from './lib/host-book.mjs';
import { memorySampler } from './lib/processes.mjs';

const PAGES = 300;
const BOOK_MB = 90;
const RUNS = Number(process.env.BENCH_RUNS) || 3;
const GOAL = 3;
// Each page's data URL is about 4/3 of its bytes; the rest of the book is small.
const PAGE_BYTES = Math.round((BOOK_MB * 1048576 * 3) / 4 / PAGES);
const LONG = 600_000;

const mb = (bytes) => `${(bytes / 1048576).toFixed(0)} MB`;
const ms = (value) => `${value.toFixed(0).padStart(7)} ms`;

/** The host's and the web process's peaks from a sampler's parts. */
function peaks(memory) {
  const { partPeaks } = memory.stop();
  return { host: partPeaks['vellumo-test-ho'] ?? 0, web: partPeaks.WebKitWebProces ?? 0 };
}

/** In the page: the wall-clock time of the last mark of each name. */
function marks(names) {
  const at = (name) => performance.timeOrigin + (performance.getEntriesByName(name).at(-1)?.startTime ?? NaN);
  return Object.fromEntries(names.map((name) => [name, at(name)]));
}

async function commandAt(host, clock, name, since) {
  const event = await host.waitForEvent((e) => e.event === 'command' && e.name === name, { since, timeout: LONG });
  return clock.toWall(event.t);
}

async function previewOnce(host, clock) {
  const since = host.events.length;
  const memory = memorySampler(host.process.pid);
  const clicked = await host.evaluate('main', () => {
    performance.clearMarks();
    window.__frameLoaded = 0;
    document.getElementById('preview-frame').addEventListener('load', () => {
      window.__frameLoaded = performance.timeOrigin + performance.now();
    }, { once: true });
    const at = performance.timeOrigin + performance.now();
    document.getElementById('preview').click();
    return at;
  });
  await host.waitFor(() => host.evaluate('main', () => window.__frameLoaded > 0), { timeout: LONG, interval: 50 });
  const command = await commandAt(host, clock, 'set_preview', since);
  const page = await host.evaluate('main', marks, ['preview:build', 'preview:built', 'preview:transfer', 'preview:sent']);
  const loaded = await host.evaluate('main', () => window.__frameLoaded);
  const memoryPeaks = peaks(memory);
  await host.evaluate('main', () => (document.getElementById('preview-close').click(), true));
  return {
    total: loaded - clicked,
    build: page['preview:built'] - page['preview:build'],
    encode: page['preview:transfer'] - page['preview:built'],
    bridge: command - page['preview:transfer'],
    answer: page['preview:sent'] - command,
    frame: loaded - page['preview:sent'],
    ...memoryPeaks,
  };
}

async function saveOnce(host, clock, path) {
  await host.answerSaveDialog(path);
  const since = host.events.length;
  const memory = memorySampler(host.process.pid);
  const clicked = await host.evaluate('main', () => {
    performance.clearMarks();
    document.getElementById('status').textContent = '';
    const at = performance.timeOrigin + performance.now();
    document.getElementById('generate').click();
    return at;
  });
  await host.waitFor(() => host.evaluate('main', () => !document.getElementById('generate').disabled
    && document.getElementById('status').textContent !== ''), { timeout: LONG, interval: 50 });
  const command = await commandAt(host, clock, 'save_flipbook', since);
  const dialog = clock.toWall((await host.waitForEvent('save-dialog', { since })).t);
  const page = await host.evaluate('main', marks, ['create:build', 'create:built', 'create:transfer', 'create:saved']);
  const status = await host.evaluate('main', () => document.getElementById('status').textContent);
  if (!status.startsWith('Saved ')) throw new Error(`the book was not saved: ${status}`);
  return {
    total: page['create:saved'] - clicked,
    build: page['create:built'] - page['create:build'],
    encode: page['create:transfer'] - page['create:built'],
    bridge: command - page['create:transfer'],
    dialog: dialog - command,
    write: page['create:saved'] - dialog,
    ...peaks(memory),
  };
}

/** A bare WebKitGTK view opening the book from disk: the time to its load event. */
async function openFromDisk(path) {
  const viewer = startViewer(['--width', '1100', '--height', '760'], { replyTimeout: LONG });
  try {
    await viewer.send('window');
    // The web process starts with the first page, which is not the book's time.
    await viewer.send('load', { url: 'about:blank' });
    const start = performance.now();
    await viewer.send('load', { url: pathToFileURL(path).href });
    return performance.now() - start;
  } finally {
    viewer.child.stdin.end();
    viewer.child.kill();
  }
}

function table(title, runs, rows) {
  console.log(`${title}; ${runs.length} runs and their median`);
  console.log(`${''.padEnd(28)}${runs.map((_, i) => `run ${i + 1}`.padStart(10)).join('')}${'median'.padStart(10)}`);
  for (const [label, pick] of rows) {
    console.log(`${label.padEnd(28)}${runs.map((run) => ms(pick(run))).join('')}${ms(median(runs.map(pick)))}`);
  }
  const most = (key) => Math.max(...runs.map((run) => run[key]));
  console.log(`${'peak memory'.padEnd(28)}host ${mb(most('host'))}, web process ${mb(most('web'))}`);
}

const folder = mkdtempSync(join(tmpdir(), 'vellumo-bench-big-'));
const host = await launchTestHost();
try {
  const clock = eventClock(host);
  await host.waitForMainWindow();
  await loadPages(host, PAGES, PAGE_BYTES);

  const previews = [];
  for (let i = 0; i < RUNS; i += 1) previews.push(await previewOnce(host, clock));
  const saves = [];
  for (let i = 0; i < RUNS; i += 1) saves.push(await saveOnce(host, clock, join(folder, `book-${i + 1}.html`)));

  const book = join(folder, 'book-1.html');
  const cp = copyFloor(book, join(folder, 'copy.html'), RUNS);
  const cpSync = copyFloor(book, join(folder, 'copy.html'), RUNS, { sync: true });
  const opens = [];
  for (let i = 0; i < RUNS; i += 1) opens.push(await openFromDisk(book));
  const open = median(opens);

  console.log(`book: ${mb(statSync(book).size)} on disk, ${PAGES} pages`);
  table('preview, click to the frame loaded', previews, [
    ['total', (run) => run.total], ['  build (generator)', (run) => run.build],
    ['  encode (UTF-8)', (run) => run.encode], ['  bridge (to set_preview)', (run) => run.bridge],
    ['  answer (back in the page)', (run) => run.answer], ['  frame (served and read)', (run) => run.frame],
  ]);
  table('save, click to the path in the page', saves, [
    ['total', (run) => run.total], ['  build (generator)', (run) => run.build],
    ['  encode (UTF-8)', (run) => run.encode], ['  bridge (to save_flipbook)', (run) => run.bridge],
    ['  dialog (to its answer)', (run) => run.dialog], ['  write (to the page told)', (run) => run.write],
  ]);
  console.log(`floors: cp ${cp.toFixed(0)} ms, cp and sync ${cpSync.toFixed(0)} ms; WebKit opening the book ` +
    `from disk ${open.toFixed(0)} ms (${opens.map((value) => value.toFixed(0)).join(', ')})`);
  const goal = GOAL * cp + open;
  for (const [name, runs] of [['preview', previews], ['save', saves]]) {
    const total = median(runs.map((run) => run.total));
    console.log(`${name}: ${total.toFixed(0)} ms against ${GOAL}× cp + open = ${goal.toFixed(0)} ms: ` +
      `${total <= goal ? 'met' : 'NOT met'}`);
  }
} finally {
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
