// The editor's content security policy as WebKit enforces it in the real
// host, not only as the header's text: inline script, eval, network
// fetches, foreign frames and the Windows form of the command channel are
// refused, while the bridge and the preview frame work. And no page can
// take the editor's place in the main window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { launchTestHost } from './lib/app.mjs';

let host;
let server;
let hits = 0;

before(async () => {
  // A local server that counts every request: none may reach it.
  server = createServer((request, response) => { hits += 1; response.end('reached'); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  host = await launchTestHost();
  await host.waitForMainWindow({ timeout: 60_000 });
});

after(async () => {
  await host?.close();
  server?.close();
});

const inEditor = (js, ...args) => host.evaluate('main', js, ...args);

test('WebKit refuses what the policy forbids and allows the bridge and the preview', async () => {
  const port = server.address().port;
  const outcome = await inEditor(async (port) => {
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => violations.push(event.effectiveDirective));
    const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
    const result = {};

    window.__inlineRan = false;
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.append(script);
    result.inlineScript = window.__inlineRan;

    try { result.eval = eval('1 + 1'); } catch (error) { result.eval = error.name; }
    try { result.newFunction = new Function('return 2')(); } catch (error) { result.newFunction = error.name; }

    const fetchOutcome = async (url) => {
      try { return `status ${(await fetch(url, { method: 'POST', body: 'x' })).status}`; } catch { return 'refused'; }
    };
    result.loopback = await fetchOutcome(`http://127.0.0.1:${port}/`);
    result.windowsIpc = await fetchOutcome('http://ipc.localhost/startup_done');
    result.windowsPreview = await fetchOutcome('http://preview.localhost/book.html');
    result.network = await fetchOutcome('https://vellumo.app/');

    const frame = document.createElement('iframe');
    frame.src = `http://127.0.0.1:${port}/frame`;
    document.body.append(frame);
    await settle();
    frame.remove();

    result.bridge = await window.__VELLUMO_HOST__.invoke('test_echo', { ping: 1 });
    await window.__VELLUMO_HOST__.invoke('set_preview', new TextEncoder().encode(
      '<!doctype html><script>parent.postMessage({ book: document.title }, "*")</script><title>Framed</title>'));
    const preview = document.createElement('iframe');
    const message = new Promise((resolve) => window.addEventListener('message', (event) => resolve(event.data), { once: true }));
    preview.src = `${window.__VELLUMO_HOST__.convertFileSrc('book.html', 'preview')}?v=${Date.now()}`;
    document.body.append(preview);
    result.preview = await Promise.race([message, new Promise((resolve) => setTimeout(() => resolve('no message'), 10_000))]);
    preview.remove();
    await settle();
    result.violations = [...new Set(violations)].sort();
    return result;
  }, port);

  assert.equal(outcome.inlineScript, false, 'inline script ran');
  assert.equal(outcome.eval, 'EvalError');
  assert.equal(outcome.newFunction, 'EvalError');
  assert.deepEqual([outcome.loopback, outcome.windowsIpc, outcome.windowsPreview, outcome.network],
    ['refused', 'refused', 'refused', 'refused']);
  assert.deepEqual(outcome.bridge, { json: { ping: 1 }, headers: {} });
  assert.deepEqual(outcome.preview, { book: '' });
  for (const directive of ['connect-src', 'frame-src', 'script-src']) {
    assert.ok(outcome.violations.some((name) => name.startsWith(directive)), `${directive} in ${outcome.violations}`);
  }
  assert.equal(hits, 0, 'a request reached the local server');
});

test('a previewed book cannot replace the editor, with or without its frame', async () => {
  await inEditor(() => { window.__editorMark = 'still here'; return true; });
  const main = await host.windowState('main');
  const targets = ['app://localhost/index.html', 'app://localhost/', 'preview://localhost/book.html', 'https://vellumo.app/'];
  for (const target of targets) {
    const since = host.events.length;
    await inEditor(async (target) => {
      // The whole window is one link in the book, clicked by a real pointer.
      const book = `<!doctype html><style>a { position: fixed; inset: 0; background: #36c; }</style>
        <a href="${target}" target="_top">away</a>`;
      await window.__VELLUMO_HOST__.invoke('set_preview', new TextEncoder().encode(book));
      const frame = document.createElement('iframe');
      frame.id = 'test-preview';
      frame.style.cssText = 'position: fixed; inset: 0; width: 100vw; height: 100vh; z-index: 99999; border: 0';
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      frame.src = `${window.__VELLUMO_HOST__.convertFileSrc('book.html', 'preview')}?v=${Date.now()}`;
      document.body.append(frame);
      await loaded;
      return true;
    }, target);
    execFileSync('xdotool', ['mousemove', String(main.x + main.width / 2), String(main.y + main.height / 2), 'click', '1']);
    await host.waitForEvent((e) => e.event === 'navigation-refused' && e.uri.startsWith(target), { since, timeout: 20_000 });
    assert.equal(await inEditor(() => window.__editorMark), 'still here', target);
    assert.equal(await inEditor(() => location.href), 'app://localhost/index.html');
    await inEditor(() => (document.getElementById('test-preview').remove(), true));
  }

  // The editor page itself may not navigate its window elsewhere either.
  const since = host.events.length;
  await inEditor(() => { location.href = 'app://localhost/splash.html'; return true; });
  await host.waitForEvent((e) => e.event === 'navigation-refused' && e.uri === 'app://localhost/splash.html', { since });
  assert.equal(await inEditor(() => window.__editorMark), 'still here');
});

test('a move within the editor page (a fragment) is no navigation away from it', async () => {
  await inEditor(() => { window.__editorMark = 'still here'; return true; });
  const since = host.events.length;
  const moved = await inEditor(async () => {
    // A refused move never changes the hash: give up on it after a generous while.
    const changed = () => new Promise((resolve, reject) => {
      window.addEventListener('hashchange', resolve, { once: true });
      setTimeout(() => reject(new Error(`no hashchange; still at ${location.href}`)), 10_000);
    });
    let change = changed();
    location.hash = '#x';
    await change;
    const link = Object.assign(document.createElement('a'), { href: '#section-2' });
    document.body.append(link);
    change = changed();
    link.click();
    await change;
    link.remove();
    return location.href;
  });
  assert.equal(moved, 'app://localhost/index.html#section-2');
  assert.equal(await inEditor(() => window.__editorMark), 'still here');
  assert.deepEqual(host.events.slice(since).filter((e) => e.event === 'navigation-refused'), []);
  // The page under another address is still another page.
  await inEditor(() => { location.href = 'app://localhost/index.html?again#x'; return true; });
  await host.waitForEvent((e) => e.event === 'navigation-refused' && e.uri === 'app://localhost/index.html?again#x', { since });
  assert.equal(await inEditor(() => window.__editorMark), 'still here');
  await inEditor(() => { history.replaceState(null, '', '#'); return true; });
});
