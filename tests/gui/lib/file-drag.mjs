// A real cross-process file drag onto the main window: a small GTK drag
// source offers the files, and xdotool drags them from it with the mouse.
import { spawn, execFileSync } from 'node:child_process';
import { dragSourcePath } from './app.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());
export const xdotool = (...args) => execFileSync('xdotool', args.map(String));

// The drag source's window, once it is on the screen.
async function sourceWindow() {
  for (let i = 0; i < 300; i++) {
    try {
      return xdotool('search', '--onlyvisible', '--name', '^vellumo-drag-source$').toString().trim().split('\n')[0];
    } catch { /* not yet */ }
    await sleep(100);
  }
  throw new Error('the drag source did not appear');
}

/**
 * Starts dragging `paths` and holds the button over the middle of `main`
 * (a window state with x, y, width, height). Resolves with the drag: its
 * pointer position, and `drop()` to release the button and end the source.
 */
export async function holdFileDrag(main, paths) {
  const source = spawn(dragSourcePath, paths, { stdio: 'ignore' });
  try {
    await sourceWindow();
    await sleep(500);
    const [x, y] = [main.x + main.width / 2, main.y + main.height / 2];
    xdotool('mousemove', 60, 60);
    await sleep(200);
    xdotool('mousedown', 1);
    for (const [dx, dy] of [[70, 70], [100, 100], [x - 40, y - 40], [x - 20, y - 20], [x, y]]) {
      await sleep(150);
      xdotool('mousemove', Math.round(dx), Math.round(dy));
    }
    const drop = async () => {
      xdotool('mouseup', 1);
      await sleep(500);
      source.kill();
      await new Promise((resolve) => (source.exitCode === null ? source.once('exit', resolve) : resolve()));
    };
    return { x, y, drop };
  } catch (error) {
    source.kill();
    throw error;
  }
}

/**
 * Drags `paths` onto the middle of the test host's main window and holds
 * the button there until the editor has seen the drag come in (its drop
 * zone lit), moving a little as a hand does. Resolves with `drop()`.
 */
export async function holdDragOverEditor(host, paths) {
  const main = await host.waitFor(async () => {
    const state = await host.windowState('main');
    return state.visible && state.x !== undefined && state;
  });
  const { x, y, drop } = await holdFileDrag(main, paths);
  let step = 0;
  await host.waitFor(() => {
    step += 1;
    xdotool('mousemove', Math.round(x + (step % 2) * 6), Math.round(y + (step % 3) * 6));
    return host.evaluate('main', () => document.getElementById('dropzone').classList.contains('is-over'));
  }, { timeout: 15_000, interval: 200 }).catch(() => {});
  return drop;
}
