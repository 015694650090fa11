// The fallback timer: when the editor's start-up signal never arrives, the
// host swaps the windows by itself about 10 s after creating them. The test
// build's --ignore-startup-done swallows the page's signal.
import test from 'node:test';
import assert from 'node:assert/strict';
import { launchTestHost } from './lib/app.mjs';

function createdAt(host, label) {
  return host.events.find((e) => e.event === 'window-created' && e.label === label).t;
}

test('without the signal the timer shows the main window and closes the splash', async () => {
  const host = await launchTestHost({ args: ['--ignore-startup-done'] });
  try {
    await host.waitForEvent('startup-done-ignored', { timeout: 60000 });
    const shown = await host.waitForMainWindow({ timeout: 60000 });
    const delay = shown.t - createdAt(host, 'main');
    assert.ok(delay >= 9500, `shown after ${delay} ms`);
    await host.waitForEvent((e) => e.event === 'window-closed' && e.label === 'splashscreen');
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.focused && state;
    });
    assert.equal(main.visible, true);
  } finally {
    await host.close();
  }
});

test('when the user closed the splash early, the timer still shows the main window', async () => {
  const host = await launchTestHost({ args: ['--ignore-startup-done'] });
  try {
    await host.closeWindow('splashscreen');
    await host.waitForEvent((e) => e.event === 'window-closed' && e.label === 'splashscreen');
    // The program lives on with its hidden main window.
    assert.equal((await host.windowState('main')).visible, false);
    const shown = await host.waitForMainWindow({ timeout: 60000 });
    assert.ok(shown.t - createdAt(host, 'main') >= 9500);
  } finally {
    await host.close();
  }
});
