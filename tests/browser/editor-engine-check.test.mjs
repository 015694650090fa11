// The engine check at start-up, in Chromium with features taken away before
// the editor loads: what has no stand-in is named in a notice the user sees
// at once, over either view, until dismissed; what has one is only noted in
// the console; a PDF renderer that cannot start is named too. Chromium and
// Firefox ESR lack nothing (the host's WebKitGTK: gui.editor-host).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite } from './lib/editor-page.mjs';
import { launchFirefox } from './lib/engines/firefox.mjs';

let suite;
before(async () => {
  suite = await startEditorSuite();
});
after(() => suite?.close());

/** The editor opened after `remove` has run in the page, as an engine without those features. */
async function openWithout(remove) {
  const page = await suite.browser.newPage({ viewport: { width: 1100, height: 760 } });
  page.errors = [];
  page.info = [];
  page.on('pageerror', (error) => page.errors.push(error));
  page.on('console', (message) => { if (message.type() === 'info') page.info.push(message.text()); });
  await page.addInitScript(remove);
  await page.goto(`${suite.server.url}/index.html`);
  await page.waitForFunction(() => !document.getElementById('welcome').hidden);
  return page;
}

/** The notice as the user meets it: its text, and whether it is shown inside the window, on top. */
function noticeOf(page) {
  return page.evaluate(() => {
    const notice = document.getElementById('engine-notice');
    const box = notice.getBoundingClientRect();
    const onTop = !notice.hidden && document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.closest('#engine-notice') === notice;
    return {
      text: document.getElementById('engine-notice-text').textContent,
      shown: !notice.hidden && box.width > 0 && box.bottom <= innerHeight && box.top >= 0 && onTop,
    };
  });
}

test('a missing feature without a stand-in is named with what will not work; stand-ins are only noted', async () => {
  const page = await openWithout(() => {
    delete TextEncoder.prototype.encodeInto;
    delete HTMLInputElement.prototype.webkitdirectory;
    delete window.requestIdleCallback;
  });
  assert.deepEqual(await noticeOf(page), {
    text: 'Books cannot be saved or previewed: this engine lacks TextEncoder.encodeInto. '
      + '"Add Folder" cannot choose a folder: this engine lacks folder pickers (webkitdirectory).',
    shown: true,
  });
  assert.deepEqual(page.info, ['This engine lacks requestIdleCallback in the page; instead, the PDF renderers start a moment after the editor has loaded.']);
  // Still shown over the editor view, and gone once dismissed.
  await page.setInputFiles('#input-files', { name: 'a.png', mimeType: 'image/png', buffer: Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64') });
  await page.waitForFunction(() => !document.getElementById('editor').hidden);
  assert.equal((await noticeOf(page)).shown, true);
  await page.click('#engine-notice-close');
  assert.equal(await page.evaluate(() => document.getElementById('engine-notice').hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a PDF renderer that cannot start is named when the editor starts, not at the first import', async () => {
  // A worker whose script is not there fails as one an engine cannot run does.
  const page = await openWithout(() => {
    const EngineWorker = window.Worker;
    window.Worker = class extends EngineWorker {
      constructor(url, options) {
        super(new URL('/no-such-renderer.js', location.href), options);
      }
    };
  });
  await page.waitForFunction(() => !document.getElementById('engine-notice').hidden, null, { timeout: 60_000 });
  const { text, shown } = await noticeOf(page);
  assert.match(text, /^PDFs cannot be imported: the PDF renderer could not start in this engine \(.+\)\.$/);
  assert.equal(shown, true);
  await page.close();
});

/** In the editor, once a PDF renderer has started: what the start-up check left to say. */
function startedClean() {
  return performance.getEntriesByName('pdf-renderer:ready').length > 0 && {
    notice: document.getElementById('engine-notice-text').textContent,
    violations: window.__violations,
  };
}

function watchViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`));
}

test('Chromium lacks nothing the editor needs, and the check itself trips no policy', async () => {
  const page = await openWithout(watchViolations);
  const found = await (await page.waitForFunction(startedClean, null, { timeout: 60_000 })).jsonValue();
  assert.deepEqual(found, { notice: '', violations: [] });
  assert.deepEqual(page.info, []);
  await page.close();
});

test('Firefox ESR lacks nothing the editor needs', async () => {
  const firefox = await launchFirefox();
  try {
    const page = await firefox.newPage();
    const info = [];
    page.on('console', (message) => { if (message.type() === 'info') info.push(message.text()); });
    await page.evaluateOnNewDocument(watchViolations);
    await page.goto(`${suite.server.url}/index.html`);
    const found = await (await page.waitForFunction(startedClean, { timeout: 60_000 })).jsonValue();
    assert.deepEqual(found, { notice: '', violations: [] });
    assert.deepEqual(info, []);
  } finally {
    await firefox.close();
  }
});
