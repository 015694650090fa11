// How smoothly pages turn in the host's preview: a book of 12 photo pages,
// turned with the arrow key (typed through the X server) six times. For each
// turn, the frames the page drew in the 1.5 s after the key and the longest
// gap between two of them. The host draws on the CPU on a machine without a
// GPU, so this is the figure to watch there. Reported, not asserted.
import { execFileSync } from 'node:child_process';
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { dropIntoEditor } from '../tests/gui/lib/editor-drop.mjs';

const PAGES = 12;
const TURNS = 6;
const WATCH_MS = 1500;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** A photo-like JPEG page of its own for each page, made by ImageMagick. */
function photoPages() {
  return Array.from({ length: PAGES }, (_, i) => ({
    name: `photo ${String(i + 1).padStart(2, '0')}.jpg`,
    type: 'image/jpeg',
    bytes: execFileSync('convert', ['-seed', String(i + 1), '-size', '1200x1600', 'plasma:fractal', '-quality', '85', 'jpg:-']),
  }));
}

/** In the editor: records the time of every frame for `watchMs`. */
function recordFrames(watchMs) {
  window.__frames = [];
  const tick = (time) => {
    window.__frames.push(time);
    if (time - window.__frames[0] < watchMs) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return true;
}

const host = await launchTestHost();
try {
  await host.waitForMainWindow();
  const inEditor = (fn, ...args) => host.evaluate('main', fn, ...args);
  await dropIntoEditor(host, photoPages());
  await host.waitFor(() => inEditor((count) => document.querySelectorAll('#grid .thumb').length === count
    && document.getElementById('busy').hidden, PAGES), { timeout: 120_000 });
  await inEditor(() => {
    document.getElementById('preview-frame').addEventListener('load', () => { window.__bookLoaded = true; }, { once: true });
    document.getElementById('preview').click();
    return true;
  });
  await host.waitFor(() => inEditor(() => window.__bookLoaded === true), { timeout: 60_000 });
  // The book fades in and decodes its first pages before it is read.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  execFileSync('xdotool', ['windowfocus', '--sync', String((await host.windowState('main')).xid)]);

  const turns = [];
  for (let turn = 0; turn < TURNS; turn += 1) {
    await inEditor(recordFrames, WATCH_MS);
    execFileSync('xdotool', ['key', 'Right']);
    await new Promise((resolve) => setTimeout(resolve, WATCH_MS + 300));
    const frames = await inEditor(() => window.__frames);
    const gaps = frames.slice(1).map((time, i) => time - frames[i]);
    turns.push({ frames: frames.length, longest: Math.max(...gaps) });
  }
  console.log(`${TURNS} turns in the host's preview, ${PAGES} photo pages; frames in the ${WATCH_MS} ms after the key`);
  console.log(`frames per turn: ${turns.map(({ frames }) => frames).join(', ')} (median ${median(turns.map(({ frames }) => frames))})`);
  console.log(`longest gap between frames, ms: ${turns.map(({ longest }) => Math.round(longest)).join(', ')}`
    + ` (median ${Math.round(median(turns.map(({ longest }) => longest)))})`);
} finally {
  await host.close();
}
