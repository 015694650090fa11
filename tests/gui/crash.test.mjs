// A web view's process ending: the splash's before the swap does not end
// the program; the editor's after the swap shows the user what happened and
// what was lost, and the editor starts again from there.
import test from 'node:test';
import assert from 'node:assert/strict';
import { launchTestHost } from './lib/app.mjs';

test('the splash page crashing before the swap leaves start-up going', async () => {
  const host = await launchTestHost();
  try {
    await host.waitForEvent((e) => e.event === 'load' && e.label === 'splashscreen' && e.phase === 'finished', { timeout: 60_000 });
    await host.crashWebProcess('splashscreen');
    await host.waitForEvent((e) => e.event === 'web-process-terminated' && e.label === 'splashscreen');
    await host.waitForEvent((e) => e.event === 'window-closed' && e.label === 'splashscreen');
    await host.waitForMainWindow({ timeout: 60_000 });
    assert.equal(host.process.exitCode, null, 'the program is still running');
    assert.equal(await host.evaluate('main', 'location.href'), 'app://localhost/index.html');
  } finally {
    await host.close();
  }
});

test('the editor crashing after the swap says what happened and starts again', async () => {
  const host = await launchTestHost();
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    await host.crashWebProcess('main');
    await host.waitForEvent((e) => e.event === 'web-process-terminated' && e.label === 'main');
    const shown = await host.waitFor(() => host.evaluate('main', `(() => {
      const title = document.getElementById('crash-title');
      return title && { title: title.textContent, lost: document.getElementById('crash-lost').textContent.replace(/\\s+/g, ' '),
        painted: title.getBoundingClientRect().height > 0 };
    })()`).catch(() => null), { timeout: 30_000 });
    assert.equal(shown.title, 'The editor stopped unexpectedly');
    assert.match(shown.lost, /pages that were open in the editor were lost/);
    assert.equal(shown.painted, true);
    assert.equal((await host.windowState('main')).visible, true);

    // Its one button brings the editor back, with its bridge.
    const since = host.events.length;
    await host.evaluate('main', () => (document.getElementById('crash-restart').click(), true));
    await host.waitForEvent((e) => e.event === 'load' && e.label === 'main' && e.phase === 'finished', { since, timeout: 60_000 });
    await host.waitFor(() => host.evaluate('main', 'Boolean(window.__VELLUMO_HOST__ && document.getElementById("grid"))').catch(() => false));
    assert.equal(await host.evaluate('main', 'location.href'), 'app://localhost/index.html');
  } finally {
    await host.close();
  }
});
