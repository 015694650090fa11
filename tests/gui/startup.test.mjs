// Start-up of the real host under Xvfb: the splash first, the swap when the
// editor reports, the main window's limits, and the end of the process.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launchTestHost } from './lib/app.mjs';

function centred(state) {
  return Math.abs(state.x - (state.screen.width - state.width) / 2) <= 1
    && Math.abs(state.y - (state.screen.height - state.height) / 2) <= 1;
}

test('the splash comes first, the editor takes over after its signal, and closing it ends the process', async () => {
  const host = await launchTestHost();
  try {
    const created = host.events.filter((e) => e.event === 'window-created').map((e) => e.label);
    assert.deepEqual(created, ['splashscreen', 'main']);

    const splash = await host.windowState('splashscreen');
    assert.equal(splash.visible, true);
    assert.deepEqual([splash.width, splash.height, splash.decorated, splash.resizable, splash.title],
      [800, 500, false, false, 'Vellumo']);
    assert.ok(centred(splash), `splash at ${splash.x},${splash.y}`);
    const hidden = await host.windowState('main');
    assert.deepEqual([hidden.visible, hidden.width, hidden.height, hidden.decorated, hidden.resizable],
      [false, 1100, 760, true, true]);

    const shown = await host.waitForMainWindow({ timeout: 60000 });
    // The editor behind it has started: its welcome view, no earlier than 1400 ms after its navigation.
    const editor = await host.evaluate('main', () => ({
      sinceNavigation: performance.now(),
      welcome: !document.getElementById('welcome').hidden,
      title: document.title,
    }));
    assert.ok(editor.sinceNavigation >= 1400, `${editor.sinceNavigation} ms`);
    assert.deepEqual([editor.welcome, editor.title], [true, 'Vellumo']);
    const loadStarted = host.events.find((e) => e.event === 'load' && e.label === 'main' && e.phase === 'started');
    const signal = host.events.find((e) => e.event === 'command' && e.name === 'startup_done');
    assert.ok(signal, 'the editor called startup_done');
    // The editor holds the splash for about 1.4 s after its navigation began.
    assert.ok(shown.t - loadStarted.t >= 1300, `main shown ${shown.t - loadStarted.t} ms after its load began`);

    await host.waitForEvent((e) => e.event === 'window-closed' && e.label === 'splashscreen');
    assert.deepEqual(await host.windowState('splashscreen'), { exists: false });
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.focused && state;
    });
    assert.ok(centred(main), `main at ${main.x},${main.y}`);

    // A second signal only brings the main window forward again.
    assert.equal(await host.evaluate('main', "window.__VELLUMO_HOST__.invoke('startup_done')"), null);
    assert.equal((await host.windowState('main')).visible, true);

    // The window manager is told the minimum, and GTK holds to it too.
    const hints = execFileSync('xprop', ['-id', String(main.xid), 'WM_NORMAL_HINTS']).toString();
    assert.match(hints, /minimum size: 720 by 520/);
    await host.resizeWindow('main', 300, 200);
    const small = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.width !== 1100 && state;
    });
    assert.deepEqual([small.width, small.height], [720, 520]);

    // The window carries the application icon, down to the 16-pixel title-bar size.
    const icon = execFileSync('xprop', ['-id', String(main.xid), '_NET_WM_ICON']).toString();
    assert.match(icon, /Icon \(16 x 16\)/);

    // Page zoom by keys stays off.
    await host.sendKey('main', 'plus', 4 /* Ctrl */);
    await host.sendKey('main', 'equal', 4);
    assert.equal((await host.windowState('main')).zoom, 1);

    await host.closeWindow('main');
    const exit = await host.waitForExit();
    assert.deepEqual(exit, { code: 0, signal: null });
  } finally {
    await host.close();
  }
});
