// Memory of a long PDF import in the real host: a 1200-page PDF of text
// pages, imported through the "Import PDF" button. The host's processes'
// resident memory is sampled as the pages come in. Each page is kept only
// as its JPEG data URL (and a small thumbnail), so memory should grow by
// about one page's JPEG per page; holding every page's canvas would cost
// 2000 × 1545 × 4 bytes (12 MB) a page, and 14 GB for the whole PDF.
//
// Reported: time, pages per second, memory before and at the peak, the
// growth per page over the import, and the JPEG size of a page as pdftoppm
// makes it (2000 px, quality 88) for comparison. Not asserted.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts, rgb } from 'pdf-lib';
import { launchTestHost, testHostPath } from '../tests/gui/lib/app.mjs';
import { descendants, residentMemory } from './lib/processes.mjs';

const PAGES = 1200;
const LETTER = [612, 792];
const MB = 1048576;
const mb = (bytes) => `${(bytes / MB).toFixed(0)} MB`;

async function makeLongPdf(folder) {
  const pdf = await PDFDocument.create();
  const body = await pdf.embedFont(StandardFonts.TimesRoman);
  const heading = await pdf.embedFont(StandardFonts.HelveticaBold);
  const words = 'pages turn like paper in the book the reader holds while chapters follow one another'.split(' ');
  for (let i = 0; i < PAGES; i += 1) {
    const page = pdf.addPage(LETTER);
    page.drawText(`Section ${i + 1}`, { x: 60, y: 720, size: 24, font: heading, color: rgb(0.1, 0.1, 0.25) });
    for (let line = 0; line < 40; line += 1) {
      const text = Array.from({ length: 14 }, (_, w) => words[(i * 7 + line * 3 + w) % words.length]).join(' ');
      page.drawText(text, { x: 60, y: 680 - line * 15, size: 11, font: body, color: rgb(0.15, 0.15, 0.15) });
    }
  }
  const path = join(folder, 'Long report.pdf');
  writeFileSync(path, await pdf.save());
  return path;
}

/** The size pdftoppm gives one page as a 2000 px JPEG at quality 88. */
function floorPageBytes(pdfPath, folder) {
  const out = join(folder, 'floor');
  execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-scale-to', '2000', '-jpeg', '-jpegopt', 'quality=88', pdfPath, out]);
  const file = readdirSync(folder).find((name) => name.startsWith('floor'));
  return statSync(join(folder, file)).size;
}

function familyMemory(pid) {
  return [pid, ...descendants(pid)].reduce((sum, id) => sum + residentMemory(id).bytes, 0);
}

if (!existsSync(testHostPath)) {
  console.log(`skipped: no ${testHostPath} (make build)`);
  process.exit(0);
}

const folder = mkdtempSync(join(tmpdir(), 'vellumo-bench-long-'));
const host = await launchTestHost();
try {
  const pdfPath = await makeLongPdf(folder);
  const pageBytes = floorPageBytes(pdfPath, folder);
  const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
  await host.waitForMainWindow({ timeout: 30_000 });
  const pid = host.process.pid;
  const before = familyMemory(pid);
  await host.answerFileChooser([pdfPath]);
  const start = Date.now();
  await inEditor(() => (document.getElementById('pick-pdf').click(), true));
  let peak = before;
  const samples = [];
  for (;;) {
    const state = await inEditor(() => ({
      detail: document.getElementById('busy-detail').textContent,
      done: document.querySelectorAll('#grid .thumb').length,
      error: document.getElementById('status').classList.contains('status--error') ? document.getElementById('status').textContent : '',
    }));
    if (state.error) throw new Error(`the import failed: ${state.error}`);
    const memory = familyMemory(pid);
    peak = Math.max(peak, memory);
    const page = Number(/page (\d+) of/.exec(state.detail)?.[1] ?? 0);
    samples.push({ page, memory });
    if (state.done === PAGES) break;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  const seconds = (Date.now() - start) / 1000;
  const after = familyMemory(pid);
  // Growth per page from the samples between a tenth and nine tenths of the way.
  const inRange = samples.filter(({ page }) => page > PAGES / 10 && page < (PAGES * 9) / 10);
  const first = inRange[0];
  const last = inRange.at(-1);
  const perPage = first && last && last.page > first.page ? (last.memory - first.memory) / (last.page - first.page) : NaN;

  console.log(`${PAGES}-page Letter PDF of text, imported in the host (WebKitGTK); load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);
  console.log(`time ${seconds.toFixed(1)} s, ${(PAGES / seconds).toFixed(1)} pages/s`);
  console.log(`host processes' memory: ${mb(before)} before, ${mb(peak)} at the peak, ${mb(after)} once imported`);
  console.log(`growth while importing: ${(perPage / 1024).toFixed(0)} KB a page; one page as a JPEG data URL is about ${((pageBytes * 4) / 3 / 1024).toFixed(0)} KB`);
  console.log(`every page's canvas held would be ${mb(2000 * 1545 * 4 * PAGES)}`);
} finally {
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
