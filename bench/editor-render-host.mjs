// The editor's re-render figures inside the host (WebKitGTK under Xvfb) with
// 500 pages the size of rendered PDF pages (1545 × 2000 JPEGs): a cover
// change, a Delete, a drag reorder, undo and redo. The pages come in as one
// drop, through the same import as files from a file manager, so the grid
// shows whatever small image the import makes for each page. See
// lib/editor-actions.mjs for what each figure measures.
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { printTimings, timeEditorActions } from './lib/editor-actions.mjs';

const PAGES = 500;
const RUNS = Number(process.env.BENCH_RUNS) || 9;

// Runs in the page: draws `count` distinct pages as JPEG files and drops them.
async function dropRasterPages(count) {
  const canvas = new OffscreenCanvas(1545, 2000);
  const context = canvas.getContext('2d');
  const files = [];
  for (let i = 0; i < count; i += 1) {
    context.fillStyle = '#fff';
    context.fillRect(0, 0, 1545, 2000);
    context.fillStyle = `hsl(${(i * 47) % 360} 60% 45%)`;
    context.fillRect(120, 160, 1305, 420);
    context.fillStyle = '#333';
    context.font = '48px sans-serif';
    for (let line = 0; line < 24; line += 1) context.fillText(`Page ${i + 1} · line ${line + 1} of the text`, 120, 700 + line * 52);
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.85 });
    files.push(new File([blob], `page-${String(i + 1).padStart(3, '0')}.jpg`, { type: 'image/jpeg' }));
  }
  window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files } }));
  return files.reduce((sum, file) => sum + file.size, 0);
}

const host = await launchTestHost();
try {
  await host.waitForMainWindow({ timeout: 60_000 });
  await host.resizeWindow('main', 1280, 800);
  const importStart = performance.now();
  const bytes = await host.evaluate('main', dropRasterPages, PAGES);
  await host.waitFor(() => host.evaluate('main', (count) => document.querySelectorAll('#grid .thumb').length === count
    && document.getElementById('busy').hidden, PAGES), { timeout: 900_000, interval: 500 });
  const imported = performance.now() - importStart;
  const shown = await host.evaluate('main', () => {
    const sources = [...document.querySelectorAll('#grid .thumb__image')].map((image) => image.src.length);
    return Math.round(sources.reduce((sum, length) => sum + length, 0) / sources.length / 1024);
  });

  const rows = await timeEditorActions((fn, arg) => host.evaluate('main', fn, arg), { pages: PAGES, runs: RUNS });
  console.log(`${PAGES} pages of 1545 × 2000 px, ${(bytes / 1048576).toFixed(0)} MB of JPEG`
    + ` (imported in ${(imported / 1000).toFixed(1)} s); thumbnails shown from ${shown} KB images on average; ${RUNS} runs each`);
  printTimings(rows);
} finally {
  await host.close();
}
