// Files and folders dragged from another program onto the main window reach
// the page as one vellumo:drop event of real File objects, in drop order,
// folders expanded. A real cross-process drag: a small GTK drag source
// driven with xdotool.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';
import { holdFileDrag } from './lib/file-drag.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());

async function dragOnto(main, paths) {
  const drag = await holdFileDrag(main, paths);
  await sleep(500);
  await drag.drop();
}

// Every vellumo:drop event the page gets, as lists of [name, size].
function watchDrops(host) {
  return host.evaluate('main', () => {
    window.__drops = [];
    window.addEventListener('vellumo:drop', (event) => window.__drops.push(
      event.detail.files.map((file) => [file.webkitRelativePath || file.name, file.size])));
    return true;
  });
}

test('each drop arrives as one event, in drop order, exactly once', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-drop-'));
  const folder = join(scratch, 'chapter');
  mkdirSync(join(folder, 'sub'), { recursive: true });
  const files = { 'a.png': 'a', 'chapter/c.png': 'cc', 'chapter/sub/d.png': 'ddd', 'e.png': 'eeee', 'f.png': 'fffff' };
  for (const [name, content] of Object.entries(files)) writeFileSync(join(scratch, name), content);

  const host = await launchTestHost();
  try {
    await host.waitForMainWindow({ timeout: 60000 });
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.x !== undefined && state;
    });
    await watchDrops(host);

    await dragOnto(main, [join(scratch, 'a.png'), folder, join(scratch, 'e.png')]);
    const first = await host.waitFor(() => host.evaluate('main', 'window.__drops.length === 1 && window.__drops[0]'), { timeout: 30000 });
    // Inside a folder the order is the file system's; across the drop it is the user's.
    assert.equal(first.length, 4, JSON.stringify(first));
    assert.deepEqual(first[0], ['a.png', 1]);
    assert.deepEqual(first.slice(1, 3).sort(), [['chapter/c.png', 2], ['chapter/sub/d.png', 3]]);
    assert.deepEqual(first[3], ['e.png', 4]);

    // A second drag is a new drop with its own files: the first is never delivered again.
    await dragOnto(main, [join(scratch, 'f.png')]);
    await host.waitFor(() => host.evaluate('main', 'window.__drops.length >= 2'), { timeout: 30000 });
    // The host's own count of deliveries settles the question of a late extra one.
    const deliveries = host.events.filter((e) => e.event === 'drop');
    assert.deepEqual(deliveries.map((e) => e.id), [1, 2]);
    assert.deepEqual(await host.evaluate('main', 'window.__drops'), [first, [['f.png', 5]]]);
    // The page is still the editor: the drops did not navigate it away.
    assert.equal(await host.evaluate('main', 'location.href'), 'app://localhost/index.html');
  } finally {
    await host.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});

// The page's side of a drop: a delivery asked for twice (a repeated step,
// a late retry) still gives one event, and files of a drop that failed
// half-way never join the next drop.
test('the bridge delivers a drop id once and keeps drops apart', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-drop-'));
  for (const name of ['a.png', 'b.png', 'c.png']) writeFileSync(join(scratch, name), name);
  const host = await launchTestHost();
  try {
    await host.waitForMainWindow({ timeout: 60000 });
    await watchDrops(host);
    const step = (js) => host.evaluate('main', `(async () => { const shell = window.__VELLUMO_SHELL__; return ${js}; })()`);
    await host.answerFileChooser([join(scratch, 'a.png')]);
    assert.equal(await step('await shell.pick(7, false)'), 1);
    assert.deepEqual(await step('[shell.deliver(7), shell.deliver(7)]'), [1, 0]);
    await host.answerFileChooser([join(scratch, 'b.png')]);
    assert.equal(await step('await shell.pick(8, false)'), 1);
    assert.deepEqual(await step('[shell.discard(8), shell.deliver(8)]'), [null, 0]);
    await host.answerFileChooser([join(scratch, 'c.png')]);
    assert.equal(await step('await shell.pick(9, false)'), 1);
    assert.equal(await step('shell.deliver(9)'), 1);
    assert.deepEqual(await host.evaluate('main', 'window.__drops'), [[['a.png', 5]], [['c.png', 5]]]);
  } finally {
    await host.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});
