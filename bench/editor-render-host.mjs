// How responsive the editor stays in the host (WebKitGTK) with a 500-page
// book imported from a PDF, the way a long brochure or scan arrives: a cover
// change, a Delete, a drag reorder, and undo and redo. The same actions and
// figures as editor-render.mjs; see lib/editor-actions.mjs.
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { dropIntoEditor } from '../tests/gui/lib/editor-drop.mjs';
import { LETTER, makePdf } from '../tests/browser/lib/pdf-fixtures.mjs';
import { printTimings, timeEditorActions } from './lib/editor-actions.mjs';

const PAGES = 500;
const RUNS = Number(process.env.BENCH_RUNS) || 9;
const IMPORT_TIMEOUT = 30 * 60_000;

const host = await launchTestHost();
try {
  await host.waitForMainWindow();
  const pdf = await makePdf(Array(PAGES).fill(LETTER));
  const importStart = performance.now();
  await dropIntoEditor(host, [{ name: 'long brochure.pdf', type: 'application/pdf', bytes: pdf }]);
  await host.waitFor(
    () => host.evaluate('main', (pages) => document.querySelectorAll('#grid .thumb').length === pages
      && document.getElementById('busy').hidden, PAGES),
    { timeout: IMPORT_TIMEOUT, interval: 1000 },
  );
  const imported = performance.now() - importStart;

  const rows = await timeEditorActions((fn, arg) => host.evaluate('main', fn, arg), { pages: PAGES, runs: RUNS });
  console.log(`${PAGES} PDF pages in the host (imported in ${(imported / 1000).toFixed(1)} s); ${RUNS} runs each`);
  printTimings(rows);
} finally {
  await host.close();
}
