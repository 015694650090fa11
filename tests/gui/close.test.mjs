// Closing the main window asks the editor page first: a page that answers
// false keeps the window and later closes it with close_window; a page that
// answers true, fails, or does not answer within 3 s is closed as before.
import test from 'node:test';
import assert from 'node:assert/strict';
import { launchTestHost } from './lib/app.mjs';

async function readyHost() {
  const host = await launchTestHost();
  await host.waitForMainWindow({ timeout: 60_000 });
  return host;
}

test('a page that keeps the window open closes it later with close_window', async () => {
  const host = await readyHost();
  try {
    await host.evaluate('main', () => {
      window.__asked = 0;
      window.vellumoRequestClose = () => { window.__asked += 1; return false; };
      return true;
    });
    await host.closeWindow('main');
    const asked = await host.waitForEvent('close-asked');
    assert.deepEqual([asked.answer, asked.closes], [false, false]);
    assert.equal((await host.windowState('main')).visible, true);
    assert.equal(await host.evaluate('main', 'window.__asked'), 1);

    // The user confirmed in the page's own dialog. The window may be gone
    // before the script's own answer gets back.
    await host.evaluate('main', () => { window.__VELLUMO_HOST__.invoke('close_window'); return true; })
      .catch((error) => assert.match(error.message, /the window closed before the script answered/));
    const exit = await host.waitForExit();
    assert.deepEqual(exit, { code: 0, signal: null });
  } finally {
    await host.close();
  }
});

test('a page that answers true, throws, hangs or has no answer is closed', async () => {
  const answers = {
    'true': '() => true',
    'a failure': '() => { throw new Error("broken page"); }',
    'no answer in time': '() => new Promise(() => {})',
    'no function': 'undefined',
  };
  for (const [what, source] of Object.entries(answers)) {
    const host = await readyHost();
    try {
      await host.evaluate('main', `(() => { window.vellumoRequestClose = ${source}; return true; })()`);
      await host.closeWindow('main');
      const asked = await host.waitForEvent('close-asked', { timeout: 20_000 });
      assert.equal(asked.closes, true, what);
      const exit = await host.waitForExit();
      assert.deepEqual(exit, { code: 0, signal: null }, what);
    } finally {
      await host.close();
    }
  }
});
