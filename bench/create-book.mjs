// Creating a 300-page book of about 160 MB in the host's test build, from the
// click on "Create Flipbook" to the file on disk, split into its stages:
//
//   build     the generator joining the document      (page marks)
//   encode    TextEncoder turning it into UTF-8 bytes  (page marks)
//   bridge    the bytes travelling to the host until the command starts
//             (page mark to the host's command event)
//   dialog    command start to the part file's creation (body copy, worker,
//             scripted dialog)
//   write     the part file's creation to its full size
//   flush     full size to the book under its name (fsync and rename)
//   answer    the book in place to the page seeing the answer
// (the folder is watched every 2 ms, so these are good to a few ms).
// The floor is `cp` of a file of the same size, and `cp` followed by `sync`
// of the copy, since the host flushes the book to disk before answering.
//
// compared in the same run with `cp` of a file of the same size (the floor).
// Goal: bridge + write within 3× cp.
// Memory: peak of the summed resident size of the host and its WebKit
// processes, sampled every 50 ms.
// Freezes: the longest wait for the host's user-interface thread to answer a
// ping (a window-state request, every 25 ms), and the longest pause of the
// page's own script thread (which the generator holds while it joins).
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { copyFloor, eventClock, loadPages, median } from './lib/host-book.mjs';
import { uiPinger } from './lib/host-pings.mjs';
import { memorySampler } from './lib/processes.mjs';

const PAGES = 300;
const BOOK_MB = 160;
const RUNS = Number(process.env.BENCH_RUNS) || 3;
const GOAL = 3;
// Each page's data URL is about 4/3 of its bytes; the rest of the book is small.
const PAGE_BYTES = Math.round((BOOK_MB * 1048576 * 3) / 4 / PAGES);

/**
 * Watches the book's folder every 2 ms. The host writes a hidden part file
 * beside the target, flushes it and renames it into place, so the samples
 * show when the part file appears, when it has all its bytes, and when the
 * book takes its name.
 */
function folderWatcher(path) {
  const folder = dirname(path);
  const part = `.${basename(path)}.`;
  const samples = [];
  const timer = setInterval(() => {
    const t = Date.now();
    for (const name of readdirSync(folder)) {
      if (name !== basename(path) && !name.startsWith(part)) continue;
      try { samples.push({ t, final: name === basename(path), size: statSync(join(folder, name)).size }); } catch { /* renamed meanwhile */ }
    }
  }, 2);
  return {
    stop(finalSize) {
      clearInterval(timer);
      const first = (test) => samples.find(test)?.t ?? NaN;
      return {
        created: first(() => true),
        written: first((sample) => sample.size === finalSize),
        named: first((sample) => sample.final),
      };
    },
  };
}

async function createOnce(host, clock, path) {
  await host.answerSaveDialog(path);
  const since = host.events.length;
  const memory = memorySampler(host.process.pid);
  const watcher = folderWatcher(path);
  const pinger = uiPinger(host);
  const clickedAt = await host.evaluate('main', () => {
    performance.clearMarks();
    document.getElementById('status').textContent = '';
    // The page's own script thread: the longest gap between timer ticks.
    window.__longestPause = 0;
    let last = performance.now();
    clearInterval(window.__pauseTimer);
    window.__pauseTimer = setInterval(() => {
      const now = performance.now();
      window.__longestPause = Math.max(window.__longestPause, now - last);
      last = now;
    }, 10);
    const at = performance.timeOrigin + performance.now();
    document.getElementById('generate').click();
    return at;
  });
  await host.waitFor(() => host.evaluate('main', () => !document.getElementById('generate').disabled), { timeout: 600_000, interval: 50 });
  const command = await host.waitForEvent((event) => event.event === 'command' && event.name === 'save_flipbook', { since });
  const { longest: uiStall, longestAt } = await pinger.stop();
  const { peak, peakParts } = memory.stop();
  const page = await host.evaluate('main', () => {
    clearInterval(window.__pauseTimer);
    const at = (name) => performance.timeOrigin + performance.getEntriesByName(name).at(-1).startTime;
    return {
      status: document.getElementById('status').textContent,
      build: at('create:build'), built: at('create:built'), encode: at('create:encode'),
      transfer: at('create:transfer'), saved: at('create:saved'), pause: window.__longestPause,
    };
  });
  if (!page.status.startsWith('Saved ')) throw new Error(`the book was not saved: ${page.status}`);
  const file = statSync(path);
  const { created, written, named } = watcher.stop(file.size);
  const commandAt = clock.toWall(command.t);
  return {
    size: file.size,
    total: named - clickedAt,
    build: page.built - page.build,
    encode: page.transfer - page.encode,
    bridge: commandAt - page.transfer,
    dialog: created - commandAt,
    write: written - created,
    flush: named - written,
    answer: page.saved - named,
    uiStall,
    // Where in the run the longest wait began, to tell which stage holds the thread.
    uiStallStage: stageAt(longestAt, [
      ['build', page.build], ['encode', page.encode], ['bridge', page.transfer], ['dialog', commandAt],
      ['write', created], ['flush', written], ['answer', named], ['after', page.saved],
    ]),
    pause: page.pause,
    peak,
    peakParts,
  };
}

function stageAt(time, stages) {
  let name = 'before';
  for (const [stage, start] of stages) if (time >= start) name = stage;
  return name;
}

const folder = mkdtempSync(join(tmpdir(), 'vellumo-bench-create-'));
const host = await launchTestHost();
try {
  const clock = eventClock(host);
  await host.waitForMainWindow();
  await loadPages(host, PAGES, PAGE_BYTES);

  const runs = [];
  // A new file per run, so each run's file is seen from its creation.
  for (let i = 0; i < RUNS; i += 1) runs.push(await createOnce(host, clock, join(folder, `book-${i + 1}.html`)));
  const cp = copyFloor(join(folder, 'book-1.html'), join(folder, 'copy.html'), RUNS);
  const cpSync = copyFloor(join(folder, 'book-1.html'), join(folder, 'copy.html'), RUNS, { sync: true });

  const ms = (value) => `${value.toFixed(0).padStart(7)} ms`;
  const mb = (bytes) => `${(bytes / 1048576).toFixed(0)} MB`;
  const row = (label, pick) => console.log(`${label.padEnd(30)}${runs.map((run) => ms(pick(run))).join('')}${ms(median(runs.map(pick)))}`);
  console.log(`book: ${mb(runs[0].size)} on disk, ${PAGES} pages; ${RUNS} runs and their median`);
  console.log(`${''.padEnd(30)}${runs.map((_, i) => `run ${i + 1}`.padStart(10)).join('')}${'median'.padStart(10)}`);
  row('click to file on disk', (run) => run.total);
  row('  build (generator)', (run) => run.build);
  row('  encode (UTF-8)', (run) => run.encode);
  row('  bridge (to the command)', (run) => run.bridge);
  row('  dialog (to the file made)', (run) => run.dialog);
  row('  write (part file filled)', (run) => run.write);
  row('  flush (fsync and rename)', (run) => run.flush);
  row('  answer (file to page)', (run) => run.answer);
  row('longest host UI-thread wait', (run) => run.uiStall);
  console.log(`${'  during'.padEnd(30)}${runs.map((run) => run.uiStallStage.padStart(10)).join('')}`);
  row('longest page-script pause', (run) => run.pause);
  console.log(`floor: cp of the same file ${cp.toFixed(0)} ms; cp and sync ${cpSync.toFixed(0)} ms`);
  const bridgeWrite = median(runs.map((run) => run.bridge + run.dialog + run.write));
  const ratio = bridgeWrite / cp;
  console.log(`bridge + dialog + write: ${bridgeWrite.toFixed(0)} ms = ${ratio.toFixed(1)}× cp (goal ≤ ${GOAL}×): ${ratio <= GOAL ? 'met' : 'NOT met'}`);
  const withFlush = median(runs.map((run) => run.bridge + run.dialog + run.write + run.flush));
  console.log(`with the flush: ${withFlush.toFixed(0)} ms = ${(withFlush / cpSync).toFixed(1)}× cp and sync`);
  const peak = runs.reduce((best, run) => (run.peak > best.peak ? run : best));
  const parts = Object.entries(peak.peakParts).map(([name, bytes]) => `${name} ${mb(bytes)}`).join(', ');
  console.log(`peak resident memory, host + WebKit processes: ${mb(peak.peak)} (${parts})`);
} finally {
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
