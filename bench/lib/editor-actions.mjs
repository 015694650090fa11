// The editor actions that the re-render benchmarks time, in whichever engine
// runs the page: `run(fn, arg)` evaluates `fn(arg)` in the editor page and
// resolves with its result (Playwright's page.evaluate, or the test host's
// evaluate for a run in WebKitGTK).
//
// For each action: "script" is the time inside the page's event handling
// (performance.now() around the dispatch), "frame" runs on to the end of the
// next animation frame (style, layout and paint of the changed grid
// included), measured from a task queued in that frame's requestAnimationFrame
// callback. For the drag, the dragover that marks the drop side is timed on
// its own, since it runs on every pointer move.

// Installs window.__timeAction: performs `act`, then times the event
// handling and the next frame. Waits for two quiet frames first, so a
// previous run's image decoding does not land in this one.
function installTiming() {
  window.__timeAction = async (act) => {
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    await new Promise((done) => setTimeout(done, 100));
    const start = performance.now();
    act();
    const script = performance.now() - start;
    const frame = await new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0)));
    return { script, frame };
  };
  return true;
}

function coverChange() {
  return window.__timeAction(() => {
    const cover = document.getElementById('cover');
    cover.value = '1';
    cover.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

function selectPage(position) {
  document.querySelectorAll('#grid .thumb')[position].click();
  return true;
}

function deleteSelected() {
  return window.__timeAction(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true }));
  });
}

function undoOrRedo(redo) {
  return window.__timeAction(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', {
      key: redo ? 'Z' : 'z', ctrlKey: true, shiftKey: redo, bubbles: true, cancelable: true,
    }));
  });
}

async function dragReorder({ from, onto }) {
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
  fire(thumbs[from], 'dragend', 0, 0);
  if (document.querySelectorAll('#grid .thumb')[from].title === dragged) throw new Error(`the drop did not move ${dragged}`);
  return { over, script: timed.script, frame: timed.frame };
}

const thumbCount = () => document.querySelectorAll('#grid .thumb').length;

/**
 * Runs every action `runs` times on a book of `pages` pages already in the
 * editor and returns the timings by row label, in report order.
 */
export async function timeEditorActions(run, { pages, runs }) {
  await run(installTiming);
  const cover = [];
  const drag = [];
  const remove = [];
  const undo = [];
  const redo = [];
  for (let i = 0; i < runs; i += 1) {
    cover.push(await run(coverChange));
    drag.push(await run(dragReorder, { from: 5 + i, onto: Math.floor(pages * 0.6) + i }));
  }
  for (let i = 0; i < runs; i += 1) {
    await run(selectPage, Math.floor(pages / 2));
    remove.push(await run(deleteSelected));
    undo.push(await run(undoOrRedo, false));
    redo.push(await run(undoOrRedo, true));
  }
  const left = await run(thumbCount);
  if (left !== pages - runs) throw new Error(`Delete, undo and redo left ${left} pages, not ${pages - runs}`);
  return [
    ['cover change: script', cover.map((r) => r.script)],
    ['cover change: to next frame', cover.map((r) => r.frame)],
    ['Delete selected: script', remove.map((r) => r.script)],
    ['Delete selected: to next frame', remove.map((r) => r.frame)],
    ['drag: dragover (each move)', drag.map((r) => r.over)],
    ['drag: drop script', drag.map((r) => r.script)],
    ['drag: drop to next frame', drag.map((r) => r.frame)],
    ['undo (Ctrl+Z): script', undo.map((r) => r.script)],
    ['undo (Ctrl+Z): to next frame', undo.map((r) => r.frame)],
    ['redo (Ctrl+Shift+Z): script', redo.map((r) => r.script)],
    ['redo (Ctrl+Shift+Z): to next frame', redo.map((r) => r.frame)],
  ];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Prints the rows as a table of median, min and max. */
export function printTimings(rows) {
  const ms = (value) => `${value.toFixed(1)} ms`.padStart(11);
  const stats = (values) => `${ms(median(values))}${ms(Math.min(...values))}${ms(Math.max(...values))}`;
  console.log(`${''.padEnd(36)}${'median'.padStart(11)}${'min'.padStart(11)}${'max'.padStart(11)}`);
  for (const [label, values] of rows) console.log(`${label.padEnd(36)}${stats(values)}`);
}
