// How fast the editor turns a 50-page PDF into pages (each rendered 2000 px
// on its long side and kept as a JPEG at quality 0.88), in headless Chromium
// and in the real host (WebKitGTK), against poppler's
// `pdftoppm -scale-to 2000 -jpeg -jpegopt quality=88` on the same file, the
// native floor. The three are run in turn, round after round, so that a
// shared machine's load falls on all of them alike; the ratios to the floor
// are the figures to read. The load average is printed beside them.
//
// Editor time: from handing the file to the PDF input to the 50th thumbnail
// in the grid (one render of the grid at the end of the batch), with the
// PDF renderers warm, as they are once the editor has loaded: each run waits
// for them first. The renderer count each editor used is reported
// (BENCH_RENDERERS=N forces it in Chromium; the host's follows the cores
// WebKit reports). Then the first-page latency: a one-page PDF, from handing
// it over to its thumbnail in the grid.
// Goals: Chromium within 1.5× of pdftoppm, the host within 2×; the first
// page within 0.5 s. Reported, not asserted.
//
// A loaded machine gives a program of one thread (pdftoppm) a larger share
// than one of two, so the CPU time each uses is reported too: half the
// editor's CPU time over pdftoppm's is the ratio to expect on an idle
// machine of two cores.
//
// The PDF is an A4 document of text and a photo per page, made here with
// pdf-lib; every page's photo has bytes of its own so that no renderer can
// reuse one page's decoded image for the next.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts, rgb } from 'pdf-lib';
import { launchChromium } from '../tests/browser/lib/chromium.mjs';
import { serveFolder } from '../tests/browser/lib/serve.mjs';
import { WEB_ROOT } from '../tests/browser/lib/editor-page.mjs';
import { launchTestHost, testHostPath } from '../tests/gui/lib/app.mjs';
import { childrenCpuSeconds, cpuSeconds, descendants } from './lib/processes.mjs';

const PAGES = 50;
const RUNS = Number(process.env.BENCH_RUNS) || 3;
const FORCED_RENDERERS = Number(process.env.BENCH_RENDERERS) || 0;
const GOALS = { Chromium: 1.5, 'host (WebKitGTK)': 2 };
const FIRST_PAGE_GOAL_MS = 500;
const A4 = [595, 842];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

const WORDS = ('the book opens on its cover and every page turns with a soft curl while the reader '
  + 'follows chapters about rivers harbours mountains and the people who mapped them over many '
  + 'centuries of patient survey work in wind rain and bright summer light').split(' ');

/** A paragraph of `lines` lines, each about `width` characters, varied by `seed`. */
function paragraph(seed, lines, width = 92) {
  const out = [];
  let word = seed;
  for (let i = 0; i < lines; i += 1) {
    let line = '';
    while (line.length < width) { line += `${WORDS[(word * 7 + i) % WORDS.length]} `; word += 1; }
    out.push(line.trimEnd());
  }
  return out;
}

async function makeBenchPdf(folder, pages = PAGES, name = 'Survey.pdf') {
  // Real JPEGs of photo-like content; each page gets a comment segment of its own.
  const bases = Array.from({ length: 4 }, (_, i) =>
    execFileSync('convert', ['-seed', String(i + 1), '-size', '1200x800', 'plasma:fractal', '-quality', '85', 'jpg:-']));
  const pdf = await PDFDocument.create();
  const body = await pdf.embedFont(StandardFonts.TimesRoman);
  const heading = await pdf.embedFont(StandardFonts.HelveticaBold);
  for (let i = 0; i < pages; i += 1) {
    const base = bases[i % bases.length];
    const note = Buffer.from(`page ${i + 1}`);
    const comment = Buffer.alloc(4);
    comment.writeUInt16BE(0xfffe, 0);
    comment.writeUInt16BE(note.length + 2, 2);
    const image = await pdf.embedJpg(Buffer.concat([base.subarray(0, 2), comment, note, base.subarray(2)]));
    const page = pdf.addPage(A4);
    const [width, height] = A4;
    let y = height - 60;
    page.drawText(`Chapter ${i + 1}`, { x: 50, y, size: 20, font: heading, color: rgb(0.1, 0.1, 0.2) });
    y -= 30;
    page.drawImage(image, { x: 50, y: y - 330, width: width - 100, height: 330 });
    y -= 350;
    for (let p = 0; p < 4; p += 1) {
      for (const line of paragraph(i * 13 + p, 7)) {
        page.drawText(line, { x: 50, y, size: 10, font: body, color: rgb(0.15, 0.15, 0.15) });
        y -= 13;
      }
      y -= 9;
    }
    page.drawText(String(i + 1), { x: width / 2 - 5, y: 30, size: 9, font: body });
  }
  const path = join(folder, name);
  writeFileSync(path, await pdf.save());
  return path;
}

/**
 * In the editor: once every renderer has started, how many there are
 * (0 while they are still starting).
 */
function warmRenderers() {
  const marks = performance.getEntriesByName('pdf-renderer:ready');
  const count = marks[0]?.detail.renderers ?? 0;
  return marks.length >= count ? count : 0;
}

/**
 * Records, in wall-clock milliseconds, when the grid first holds `count`
 * thumbnails after now, or the error the status line shows instead.
 */
function watchGrid(count) {
  window.__gridFull = 0;
  window.__importError = '';
  const status = document.getElementById('status');
  new MutationObserver(() => {
    if (status.classList.contains('status--error')) window.__importError = status.textContent;
  }).observe(status, { attributes: true, childList: true, characterData: true, subtree: true });
  const grid = document.getElementById('grid');
  const observer = new MutationObserver(() => {
    if (grid.querySelectorAll('.thumb').length === count) {
      window.__gridFull = performance.timeOrigin + performance.now();
      observer.disconnect();
    }
  });
  observer.observe(grid, { childList: true });
  return true;
}

/** The time the grid filled up; throws the import's error if it failed. */
async function finished(evaluate) {
  const { at, error } = await evaluate(() => ({ at: window.__gridFull, error: window.__importError }));
  if (error) throw new Error(`the import failed: ${error}`);
  return at;
}

/** CPU seconds of `pids` now, by process. */
function cpuByProcess(pids) {
  return new Map(pids.map((pid) => [pid, cpuSeconds(pid)]));
}

/** CPU seconds used between two readings; processes started meanwhile count whole. */
function cpuUsed(before, after) {
  let used = 0;
  for (const [pid, seconds] of after) used += seconds - (before.get(pid) ?? 0);
  return used;
}

/** Times `act` and the CPU time the processes `family()` use meanwhile. */
async function measured(family, act) {
  const before = cpuByProcess(family());
  const start = Date.now();
  await act();
  return { time: Date.now() - start, cpu: cpuUsed(before, cpuByProcess(family())) };
}

let hostFamily = () => [];

async function startChromium() {
  const server = await serveFolder(WEB_ROOT);
  const browser = await launchChromium();
  return {
    label: 'Chromium',
    renderers: 0,
    async run(pdfPath, pages = PAGES) {
      // A fresh page per run, so no run gains from the last; its renderers are warm, as once the editor has loaded.
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      try {
        await page.goto(`${server.url}/${FORCED_RENDERERS ? `?pdf-renderers=${FORCED_RENDERERS}` : ''}`);
        await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);
        this.renderers = await (await page.waitForFunction(warmRenderers, null, { timeout: 60_000 })).jsonValue();
        await page.evaluate(watchGrid, pages);
        const family = () => {
          const host = new Set(hostFamily());
          return descendants(process.pid).filter((pid) => !host.has(pid));
        };
        let start;
        const { cpu } = await measured(family, async () => {
          start = Date.now();
          await page.setInputFiles('#input-pdf', pdfPath);
          await page.waitForFunction(() => window.__gridFull || window.__importError, null, { timeout: 600_000, polling: 50 });
        });
        return { time: await finished((js) => page.evaluate(js)) - start, cpu };
      } finally {
        await page.close();
      }
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

async function startHost() {
  const host = await launchTestHost();
  const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
  await host.waitForMainWindow({ timeout: 30_000 });
  const pid = host.process.pid;
  hostFamily = () => [pid, ...descendants(pid)];
  return {
    label: 'host (WebKitGTK)',
    renderers: 0,
    async run(pdfPath, pages = PAGES) {
      await inEditor(() => (document.getElementById('reset').click(), true));
      this.renderers = await host.waitFor(() => inEditor(warmRenderers), { timeout: 60_000, interval: 50 });
      await inEditor(watchGrid, pages);
      await host.answerFileChooser([pdfPath]);
      let start;
      const { cpu } = await measured(hostFamily, async () => {
        start = Date.now();
        // The host answers the chooser the click opens with the PDF's path.
        await inEditor(() => (document.getElementById('pick-pdf').click(), true));
        await host.waitFor(() => inEditor(() => window.__gridFull || window.__importError), { timeout: 600_000, interval: 50 });
      });
      return { time: await finished((js) => inEditor(js)) - start, cpu };
    },
    close: () => host.close(),
  };
}

function popplerRun(pdfPath, folder) {
  const out = mkdtempSync(join(folder, 'poppler-'));
  const cpuBefore = childrenCpuSeconds();
  const start = performance.now();
  execFileSync('pdftoppm', ['-scale-to', '2000', '-jpeg', '-jpegopt', 'quality=88', pdfPath, join(out, 'page')]);
  const time = performance.now() - start;
  const cpu = childrenCpuSeconds() - cpuBefore;
  const made = readdirSync(out).length;
  rmSync(out, { recursive: true, force: true });
  if (made !== PAGES) throw new Error(`pdftoppm made ${made} pages, not ${PAGES}`);
  return { time, cpu };
}

const folder = mkdtempSync(join(tmpdir(), 'vellumo-bench-pdf-'));
const editors = [];
try {
  const pdfPath = await makeBenchPdf(folder);
  const { size } = statSync(pdfPath);
  editors.push(await startChromium());
  // The host needs a build of its own; without one the browser figures still stand.
  if (existsSync(testHostPath)) editors.push(await startHost());
  else console.log(`host runs skipped: no ${testHostPath} (make build)`);

  const floor = [];
  const runs = editors.map(() => []);
  const loads = [loadavg()[0]];
  for (let round = 1; round <= RUNS; round += 1) {
    floor.push(popplerRun(pdfPath, folder));
    for (const [i, editor] of editors.entries()) runs[i].push(await editor.run(pdfPath));
    loads.push(loadavg()[0]);
    console.log(`round ${round}: pdftoppm ${seconds(floor.at(-1).time)}, `
      + editors.map((editor, i) => `${editor.label} ${seconds(runs[i].at(-1).time)}`).join(', '));
  }

  console.log(`${PAGES}-page A4 PDF of text and photos (${(size / 1048576).toFixed(1)} MB), 2000 px long side, JPEG 0.88`);
  console.log(`load average (1 min) over the runs: ${loads.map((load) => load.toFixed(1)).join(', ')} on ${cpus().length} cores`);
  console.log(`PDF renderers: ${editors.map((editor) => `${editor.label} ${editor.renderers}`).join(', ')}`
    + `${FORCED_RENDERERS ? ' (Chromium forced by BENCH_RENDERERS)' : ''}`);
  console.log(`${''.padEnd(20)}${'median'.padStart(10)}${'pages/s'.padStart(10)}${'× floor'.padStart(10)}${'CPU'.padStart(10)}   runs`);
  const rows = [['pdftoppm (floor)', floor], ...editors.map((editor, i) => [editor.label, runs[i]])];
  const floorTime = median(floor.map(({ time }) => time));
  for (const [label, measures] of rows) {
    const mid = median(measures.map(({ time }) => time));
    const cpu = median(measures.map(({ cpu }) => cpu));
    console.log(`${label.padEnd(20)}${seconds(mid).padStart(10)}${(PAGES / (mid / 1000)).toFixed(1).padStart(10)}`
      + `${(mid / floorTime).toFixed(2).padStart(10)}${`${cpu.toFixed(1)} s`.padStart(10)}   ${measures.map(({ time }) => seconds(time)).join(', ')}`);
  }
  for (const [i, editor] of editors.entries()) {
    // Each round's own ratio, so a load that changes between rounds cancels out.
    const ratio = median(runs[i].map(({ time }, round) => time / floor[round].time));
    const idle = median(runs[i].map(({ cpu }, round) => cpu / cpus().length / floor[round].cpu));
    const goal = GOALS[editor.label];
    console.log(`${editor.label}: ${ratio.toFixed(2)}× pdftoppm, median of the rounds (goal ≤ ${goal}×): ${ratio <= goal ? 'met' : 'NOT met'}; `
      + `${idle.toFixed(2)}× expected on an idle machine from the CPU time`);
  }

  // The first page: a one-page PDF to its thumbnail, with warm renderers.
  const onePage = await makeBenchPdf(folder, 1, 'Leaflet.pdf');
  const firstPage = editors.map(() => []);
  for (let round = 1; round <= RUNS; round += 1) {
    for (const [i, editor] of editors.entries()) firstPage[i].push((await editor.run(onePage, 1)).time);
  }
  for (const [i, editor] of editors.entries()) {
    const mid = median(firstPage[i]);
    console.log(`${editor.label}: first page of a one-page PDF in ${seconds(mid)} (median; ${firstPage[i].map(seconds).join(', ')}), `
      + `goal ≤ ${seconds(FIRST_PAGE_GOAL_MS)}: ${mid <= FIRST_PAGE_GOAL_MS ? 'met' : 'NOT met'}`);
  }
} finally {
  for (const editor of editors) await editor.close();
  rmSync(folder, { recursive: true, force: true });
}
