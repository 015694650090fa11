// How responsive the editor stays with a 500-page book in headless Chromium:
// the full re-render of the page grid that a cover change, a Delete of the
// selected page and a drag reorder each set off.
//
// For each action: "script" is the time inside the page's event handling
// (performance.now() around the dispatch), "frame" runs on to the end of the
// next animation frame (style, layout and paint of the new grid included),
// measured from a task queued in that frame's requestAnimationFrame callback.
// For the drag, the dragover that marks the drop side is timed on its own,
// since it runs on every pointer move.
//
// Pages: 500 distinct small PNGs fed through the images picker.
import { launchChromium } from '../tests/browser/lib/chromium.mjs';
import { serveFolder } from '../tests/browser/lib/serve.mjs';
import { WEB_ROOT, fileSpec, pick, png } from '../tests/browser/lib/editor-page.mjs';

const PAGES = 500;
const RUNS = Number(process.env.BENCH_RUNS) || 9;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** 500 PNGs with a size and a colour each, so that no two images are alike. */
function pageFiles() {
  return Array.from({ length: PAGES }, (_, i) => fileSpec(
    `page-${String(i + 1).padStart(3, '0')}.png`,
    png(60 + (i % 40), 80 + (i % 23), [(i * 37) % 256, (i * 91) % 256, (i * 53) % 256, 255]),
  ));
}

// Runs in the page: performs `act`, then times the event handling and the
// next frame. Waits for two quiet frames first, so a previous run's image
// decoding does not land in this one.
const TIMING = `
  window.__timeAction = async (act) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    await new Promise((done) => setTimeout(done, 100));
    const start = performance.now();
    act();
    const script = performance.now() - start;
    const frame = await new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0)));
    return { script, frame };
  };
  true;
`;

function coverChange(page) {
  return page.evaluate(() => window.__timeAction(() => {
    const cover = document.getElementById('cover');
    cover.value = '1';
    cover.dispatchEvent(new Event('change', { bubbles: true }));
  }));
}

async function deleteSelected(page) {
  // Selecting moves only a class; it is not part of what is timed.
  await page.evaluate(() => document.querySelectorAll('#grid .thumb')[250].click());
  return page.evaluate(() => window.__timeAction(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true }));
  }));
}

function dragReorder(page, from, onto) {
  return page.evaluate(async ({ from, onto }) => {
    const thumbs = document.querySelectorAll('#grid .thumb');
    const data = new DataTransfer();
    const fire = (target, type, clientX, clientY) => target.dispatchEvent(
      new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, clientX, clientY }),
    );
    const dragged = thumbs[from].title;
    const target = thumbs[onto];
    target.scrollIntoView({ block: 'center' });
    fire(thumbs[from], 'dragstart', 0, 0);
    const box = target.getBoundingClientRect();
    const x = box.right - 5;
    const y = box.top + box.height / 2;
    const overStart = performance.now();
    fire(target, 'dragover', x, y);
    const over = performance.now() - overStart;
    const timed = await window.__timeAction(() => fire(target, 'drop', x, y));
    // dragend goes to the dragged thumbnail, which the re-render has replaced; as in a browser, it still fires.
    fire(thumbs[from], 'dragend', 0, 0);
    if (document.querySelectorAll('#grid .thumb')[from].title === dragged) throw new Error(`the drop did not move ${dragged}`);
    return { over, script: timed.script, frame: timed.frame };
  }, { from, onto });
}

const server = await serveFolder(WEB_ROOT);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(`${server.url}/`);
  await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);

  const importStart = performance.now();
  await pick(page, pageFiles());
  const imported = performance.now() - importStart;
  const count = await page.$$eval('#grid .thumb', (thumbs) => thumbs.length);
  if (count !== PAGES) throw new Error(`${count} pages in the grid, not ${PAGES}`);
  await page.evaluate(TIMING);

  const results = { cover: [], delete: [], drag: [] };
  for (let i = 0; i < RUNS; i += 1) {
    results.cover.push(await coverChange(page));
    results.drag.push(await dragReorder(page, 5 + i, 300 + i));
  }
  const before = await page.$$eval('#grid .thumb', (thumbs) => thumbs.length);
  for (let i = 0; i < RUNS; i += 1) results.delete.push(await deleteSelected(page));
  const left = await page.$$eval('#grid .thumb', (thumbs) => thumbs.length);
  if (left !== before - RUNS) throw new Error(`Delete left ${left} pages, not ${before - RUNS}`);
  if (errors.length > 0) throw errors[0];

  const ms = (value) => `${value.toFixed(1)} ms`.padStart(11);
  const stats = (values) => `${ms(median(values))}${ms(Math.min(...values))}${ms(Math.max(...values))}`;
  console.log(`${PAGES} pages (imported in ${(imported / 1000).toFixed(1)} s); ${RUNS} runs each`);
  console.log(`${''.padEnd(34)}${'median'.padStart(11)}${'min'.padStart(11)}${'max'.padStart(11)}`);
  const rows = [
    ['cover change: script', results.cover.map((r) => r.script)],
    ['cover change: to next frame', results.cover.map((r) => r.frame)],
    ['Delete selected: script', results.delete.map((r) => r.script)],
    ['Delete selected: to next frame', results.delete.map((r) => r.frame)],
    ['drag: dragover (each move)', results.drag.map((r) => r.over)],
    ['drag: drop script', results.drag.map((r) => r.script)],
    ['drag: drop to next frame', results.drag.map((r) => r.frame)],
  ];
  for (const [label, values] of rows) console.log(`${label.padEnd(34)}${stats(values)}`);
} finally {
  await browser.close();
  await server.close();
}
