// How fast the editor turns a 50-page PDF into pages (each rendered 2000 px
// on its long side and kept as a JPEG at quality 0.88), in headless Chromium
// and in the real host (WebKitGTK), compared in the same run with poppler's
// `pdftoppm -scale-to 2000 -jpeg -jpegopt quality=88` on the same file, the
// native floor.
//
// Editor time: from handing the file to the PDF input to the 50th thumbnail
// in the grid (one render of the grid at the end of the batch).
// Goal: within 2× of pdftoppm. Reported, not asserted.
//
// The PDF is an A4 document of text and a photo per page, made here with
// pdf-lib; every page's photo has bytes of its own so that no renderer can
// reuse one page's decoded image for the next.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts, rgb } from 'pdf-lib';
import { launchChromium } from '../tests/browser/lib/chromium.mjs';
import { serveFolder } from '../tests/browser/lib/serve.mjs';
import { WEB_ROOT } from '../tests/browser/lib/editor-page.mjs';
import { launchTestHost, testHostPath } from '../tests/gui/lib/app.mjs';

const PAGES = 50;
// An editor run takes a minute or more on a small machine, so one by default.
const RUNS = Number(process.env.BENCH_RUNS) || 1;
const FLOOR_RUNS = Math.max(RUNS, 3);
const GOAL = 2;
const A4 = [595, 842];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

async function makeBenchPdf(folder) {
  // Real JPEGs of photo-like content; each page gets a comment segment of its own.
  const bases = Array.from({ length: 4 }, (_, i) =>
    execFileSync('convert', ['-seed', String(i + 1), '-size', '1200x800', 'plasma:fractal', '-quality', '85', 'jpg:-']));
  const pdf = await PDFDocument.create();
  const body = await pdf.embedFont(StandardFonts.TimesRoman);
  const heading = await pdf.embedFont(StandardFonts.HelveticaBold);
  for (let i = 0; i < PAGES; i += 1) {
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
  const path = join(folder, 'Survey.pdf');
  writeFileSync(path, await pdf.save());
  return path;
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

async function chromiumRuns(pdfPath) {
  const server = await serveFolder(WEB_ROOT);
  const browser = await launchChromium();
  const times = [];
  try {
    for (let i = 0; i < RUNS; i += 1) {
      // A fresh page per run, so no run starts with a warm editor.
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(`${server.url}/`);
      await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);
      await page.evaluate(watchGrid, PAGES);
      const start = Date.now();
      await page.setInputFiles('#input-pdf', pdfPath);
      await page.waitForFunction(() => window.__gridFull || window.__importError, null, { timeout: 600_000, polling: 50 });
      times.push(await finished((js) => page.evaluate(js)) - start);
      console.log(`Chromium run ${i + 1}: ${(times.at(-1) / 1000).toFixed(1)} s`);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return times;
}

async function hostRuns(pdfPath) {
  const host = await launchTestHost();
  const times = [];
  const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
  try {
    await host.waitForMainWindow({ timeout: 30_000 });
    for (let i = 0; i < RUNS; i += 1) {
      await inEditor(() => (document.getElementById('reset').click(), true));
      await inEditor(watchGrid, PAGES);
      await host.answerFileChooser([pdfPath]);
      const start = Date.now();
      // The host answers the chooser the click opens with the PDF's path.
      await inEditor(() => (document.getElementById('pick-pdf').click(), true));
      await host.waitFor(() => inEditor(() => window.__gridFull || window.__importError), { timeout: 600_000, interval: 50 });
      times.push(await finished((js) => inEditor(js)) - start);
      console.log(`host run ${i + 1}: ${(times.at(-1) / 1000).toFixed(1)} s`);
    }
  } finally {
    await host.close();
  }
  return times;
}

function popplerRuns(pdfPath, folder) {
  const times = [];
  for (let i = 0; i < FLOOR_RUNS; i += 1) {
    const out = mkdtempSync(join(folder, 'poppler-'));
    const start = performance.now();
    execFileSync('pdftoppm', ['-scale-to', '2000', '-jpeg', '-jpegopt', 'quality=88', pdfPath, join(out, 'page')]);
    times.push(performance.now() - start);
    const made = readdirSync(out).length;
    rmSync(out, { recursive: true, force: true });
    if (made !== PAGES) throw new Error(`pdftoppm made ${made} pages, not ${PAGES}`);
  }
  return times;
}

const folder = mkdtempSync(join(tmpdir(), 'vellumo-bench-pdf-'));
try {
  const pdfPath = await makeBenchPdf(folder);
  const { size } = statSync(pdfPath);
  const rows = [['pdftoppm (floor)', popplerRuns(pdfPath, folder)], ['Chromium', await chromiumRuns(pdfPath)]];
  // The host needs a build of its own; without one the browser figures still stand.
  if (existsSync(testHostPath)) rows.push(['host (WebKitGTK)', await hostRuns(pdfPath)]);
  else console.log(`host runs skipped: no ${testHostPath} (make build)`);

  console.log(`${PAGES}-page A4 PDF of text and photos (${(size / 1048576).toFixed(1)} MB), 2000 px long side, JPEG 0.88`);
  console.log(`${''.padEnd(20)}${'median'.padStart(10)}${'pages/s'.padStart(10)}${'× floor'.padStart(10)}   runs`);
  const floor = median(rows[0][1]);
  const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
  for (const [label, times] of rows) {
    const mid = median(times);
    console.log(`${label.padEnd(20)}${seconds(mid).padStart(10)}${(PAGES / (mid / 1000)).toFixed(1).padStart(10)}`
      + `${(mid / floor).toFixed(1).padStart(10)}   ${times.map(seconds).join(', ')}`);
  }
  for (const [label, times] of rows.slice(1)) {
    const ratio = median(times) / floor;
    console.log(`${label}: ${ratio.toFixed(2)}× pdftoppm (goal ≤ ${GOAL}×): ${ratio <= GOAL ? 'met' : 'NOT met'}`);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
