// The engine check at start-up: the editor page's features are checked when
// this module loads, before the other modules (main.js imports it first),
// and the first PDF renderer reports its own when it starts. What has a
// stand-in is noted in the console; what has none is said in a notice that
// names what will not work, rather than failing later.
import { PAGE_FEATURES, WORKER_FEATURES, engineNotice, missingFeatures } from './engine-features.js';
import './styles/engine-notice.css';

const notice = document.getElementById('engine-notice');
const noticeText = document.getElementById('engine-notice-text');
const found = { page: missingFeatures(PAGE_FEATURES, globalThis), worker: [], rendererFailure: '' };

function noteStandIns(rows, where) {
  for (const { name, fallback } of rows) {
    if (fallback) console.info(`This engine lacks ${name} ${where}; instead, ${fallback}.`);
  }
}

function show() {
  const text = [engineNotice([...found.page, ...found.worker]), found.rendererFailure].filter(Boolean).join(' ');
  noticeText.textContent = text;
  notice.hidden = text === '';
}

/** The first renderer's report: the names of the features its engine lacks. */
export function reportRenderer({ missing }) {
  found.worker = WORKER_FEATURES.filter(({ name }) => missing.includes(name));
  noteStandIns(found.worker, 'in workers');
  show();
}

/** The first renderer could not start at all. */
export function reportRendererFailure(error) {
  console.error(error);
  found.rendererFailure = `PDFs cannot be imported: the PDF renderer could not start in this engine (${error?.message ?? error}).`;
  show();
}

noteStandIns(found.page, 'in the page');
document.getElementById('engine-notice-close').addEventListener('click', () => {
  notice.hidden = true;
});
show();
