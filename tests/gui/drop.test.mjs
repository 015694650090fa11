// Files and folders dragged from another program onto the main window reach
// the page as one vellumo:drop event of real File objects, in drop order,
// folders expanded. A real cross-process drag: a small GTK drag source
// driven with xdotool.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost, dragSourcePath } from './lib/app.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());
const xdotool = (...args) => execFileSync('xdotool', args.map(String));

test('a drop of files and a folder arrives as one event in drop order', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-drop-'));
  const folder = join(scratch, 'chapter');
  mkdirSync(join(folder, 'sub'), { recursive: true });
  const files = { 'a.png': 'a', 'chapter/c.png': 'cc', 'chapter/sub/d.png': 'ddd', 'e.png': 'eeee' };
  for (const [name, content] of Object.entries(files)) writeFileSync(join(scratch, name), content);

  const host = await launchTestHost();
  let source;
  try {
    await host.waitForMainWindow({ timeout: 60000 });
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.x !== undefined && state;
    });
    await host.evaluate('main', () => {
      window.__dropped = new Promise((resolve) => {
        window.addEventListener('vellumo:drop', (event) => resolve(
          event.detail.files.map((file) => [file.webkitRelativePath || file.name, file.size])), { once: true });
      });
    });

    source = spawn(dragSourcePath, [join(scratch, 'a.png'), folder, join(scratch, 'e.png')], { stdio: 'ignore' });
    await sleep(1500);
    const [x, y] = [main.x + main.width / 2, main.y + main.height / 2];
    xdotool('mousemove', 60, 60);
    await sleep(200);
    xdotool('mousedown', 1);
    for (const [dx, dy] of [[70, 70], [100, 100], [x - 40, y - 40], [x - 20, y - 20], [x, y]]) {
      await sleep(150);
      xdotool('mousemove', Math.round(dx), Math.round(dy));
    }
    await sleep(500);
    xdotool('mouseup', 1);

    const dropped = await host.evaluate('main', () => Promise.race([
      window.__dropped, new Promise((resolve) => setTimeout(() => resolve('no drop event'), 15000))]));
    // Inside a folder the order is the file system's; across the drop it is the user's.
    assert.equal(dropped.length, 4, JSON.stringify(dropped));
    assert.deepEqual(dropped[0], ['a.png', 1]);
    assert.deepEqual(dropped.slice(1, 3).sort(), [['chapter/c.png', 2], ['chapter/sub/d.png', 3]]);
    assert.deepEqual(dropped[3], ['e.png', 4]);
    // The page is still the editor: the drop did not navigate it away.
    assert.equal(await host.evaluate('main', 'location.href'), 'app://localhost/index.html');
  } finally {
    source?.kill();
    await host.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});
