// The real program, as the user starts it: it opens its windows, ends with
// status 0 when its main window is closed, and fails plainly without a display.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { productPath, privateProfile, root, sessionBus } from './lib/app.mjs';

const closeWindowPath = join(root, 'build', 'cmake', 'host', 'vellumo-close-window');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());

function run(env) {
  const child = spawn(productPath, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
  return { child, exited };
}

// The visible top-level windows titled "Vellumo", with their sizes. The
// list and the sizes are two looks at the X server: a window listed in the
// first (the splash, at the swap) may be gone by the second, and is then
// simply not there.
function visibleWindows() {
  let ids = [];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vellumo$']).toString().split('\n').filter(Boolean);
  } catch { return []; }
  const windows = [];
  for (const id of ids) {
    let info;
    try {
      info = execFileSync('xwininfo', ['-id', id], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    } catch {
      continue;  // closed since it was listed
    }
    const number = (label) => Number(info.match(new RegExp(`${label}:\\s+(\\d+)`))[1]);
    windows.push({ id, width: number('Width'), height: number('Height') });
  }
  return windows;
}

test('the program shows the editor under its application identity and exits with 0 when its main window is closed', async () => {
  const profile = privateProfile();
  const bus = await sessionBus();
  const { child, exited } = run({ ...profile.env, DBUS_SESSION_BUS_ADDRESS: bus.address });
  try {
    let main;
    for (let i = 0; i < 600 && !main; i++) {
      await sleep(100);
      const windows = visibleWindows();
      // Once the swap is done only the main window is left.
      if (windows.length === 1 && windows[0].width === 1100) main = windows[0];
    }
    assert.ok(main, 'the main window appeared alone');
    // The desktop finds the program by these: X11's class and the application id.
    const props = execFileSync('xprop', ['-id', main.id, 'WM_CLASS', '_GTK_APPLICATION_ID']).toString();
    assert.match(props, /WM_CLASS\(STRING\) = "vellumo", "Vellumo"/);
    assert.match(props, /_GTK_APPLICATION_ID\(UTF8_STRING\) = "app\.vellumo\.Vellumo"/);
    execFileSync(closeWindowPath, [main.id]);
    const result = await Promise.race([exited, sleep(30000).then(() => null)]);
    assert.ok(result, 'the program ended');
    assert.deepEqual([result.code, result.signal], [0, null]);
  } finally {
    if (child.exitCode === null) child.kill('SIGKILL');
    bus.stop();
    profile.remove();
  }
});

test('without a display the program fails with one line on stderr', async () => {
  const profile = privateProfile();
  const env = { ...profile.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  try {
    const result = await run(env).exited;
    assert.notEqual(result.code, 0);
    assert.deepEqual(result.stderr.split('\n').filter(Boolean), ['Vellumo cannot start: no display is available.']);
  } finally {
    profile.remove();
  }
});
