// The about and open-source dialogs, brand texts and external links of the
// editor page in Chromium.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEditorSuite, openEditor } from './lib/editor-page.mjs';

let suite;
before(async () => { suite = await startEditorSuite(); });
after(async () => { await suite?.close(); });

const LICENSES = '**/assets/licenses-*.js';

// A small list that exercises every label rule.
const FIXTURE_LIST = {
  componentCount: 6,
  entries: [
    { license: 'MIT', name: 'MIT License', components: ['alpha 1.0.0 (JavaScript)', 'page-flip 2.0.7 (JavaScript)', 'zeta 2'], text: 'MIT text\n\nsecond paragraph' },
    { license: 'Zlib', name: 'zlib License', components: ['other 1', 'zlib 1.2.13'], text: 'zlib text' },
    { license: 'Apache-2.0', name: 'Apache License 2.0', components: ['pdfjs-dist 6.3.289 (JavaScript)'], text: 'Apache text' },
  ],
};

/** Serves `list` as the licence module and counts its requests. */
async function serveList(page, list) {
  const served = { count: 0 };
  await page.route(LICENSES, (route) => {
    served.count += 1;
    if (list === null) return route.abort();
    return route.fulfill({ contentType: 'text/javascript', body: `export default ${JSON.stringify(list)};` });
  });
  return served;
}

const isOpen = (page, id) => page.evaluate((dialogId) => document.getElementById(dialogId).open, id);

async function openOss(page) {
  await page.click('.welcome [data-open-about]');
  await page.click('#about [data-open-oss]');
}

const items = (page) => page.$$eval('#oss-list .oss__item', (nodes) => nodes.map((item) => ({
  name: item.querySelector('.oss__name').textContent,
  count: item.querySelector('.oss__count').textContent,
})));

test('brand texts fill the page and the about dialog', async () => {
  const page = await openEditor(suite);
  assert.equal(await page.title(), 'Vellumo');
  await page.click('.welcome [data-open-about]');
  assert.equal(await isOpen(page, 'about'), true);
  assert.equal(await page.textContent('#about [data-brand="version"]'), '0.1.0');
  assert.match(await page.textContent('#about [data-brand="copyright"]'), new RegExp(`© ${new Date().getFullYear()} Larkspur Labs`));
  assert.equal(await page.getAttribute('#about a[data-brand="website"]', 'href'), 'https://vellumo.app');
  await page.click('#about button[type="submit"]');
  assert.equal(await isOpen(page, 'about'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the open-source list: summary, labels, counts and bodies', async () => {
  const page = await openEditor(suite);
  await serveList(page, FIXTURE_LIST);
  await openOss(page);
  // Opening one dialog closes the other.
  assert.equal(await isOpen(page, 'about'), false);
  assert.equal(await isOpen(page, 'oss'), true);
  await page.waitForSelector('#oss-list .oss__item');
  assert.equal(await page.textContent('#oss-summary'), '6 components under 3 license texts');
  assert.deepEqual(await items(page), [
    { name: 'MIT License · page-flip 2.0.7 and others', count: '3 components' },
    // No headline package among them: the first component names the entry.
    { name: 'zlib License · other 1 and others', count: '2 components' },
    { name: 'Apache License 2.0 · pdfjs-dist 6.3.289', count: '1 component' },
  ]);
  assert.equal(await page.$$eval('.oss__body', (bodies) => bodies.length), 0);
  await page.click('#oss-list .oss__item:nth-child(1) summary');
  assert.equal(await page.textContent('.oss__item:nth-child(1) .oss__components'),
    'alpha 1.0.0 (JavaScript) · page-flip 2.0.7 (JavaScript) · zeta 2');
  assert.equal(await page.textContent('.oss__item:nth-child(1) .oss__text'), 'MIT text\n\nsecond paragraph');
  await page.close();
});

test('a second opening neither reloads nor rebuilds the list', async () => {
  const page = await openEditor(suite);
  const served = await serveList(page, FIXTURE_LIST);
  await openOss(page);
  await page.waitForSelector('#oss-list .oss__item');
  await page.click('#oss-list .oss__item:nth-child(3) summary');
  // The body is built on the item's toggle event, which comes a task later.
  await page.waitForSelector('.oss__item:nth-child(3) .oss__body', { state: 'attached' });
  await page.$eval('.oss__item:nth-child(3) .oss__body', (body) => { body.dataset.seen = 'yes'; });
  await page.click('#oss button[type="submit"]');
  assert.equal(await isOpen(page, 'oss'), false);

  await openOss(page);
  assert.equal(served.count, 1);
  assert.equal(await page.$eval('.oss__item:nth-child(3)', (item) => item.open), true);
  assert.equal(await page.$$eval('.oss__item:nth-child(3) .oss__body', (bodies) => bodies.map((body) => body.dataset.seen).join()), 'yes');
  // Closing and reopening an item keeps its one body.
  await page.click('#oss-list .oss__item:nth-child(3) summary');
  await page.click('#oss-list .oss__item:nth-child(3) summary');
  assert.equal(await page.$$eval('.oss__item:nth-child(3) .oss__body', (bodies) => bodies.length), 1);
  await page.close();
});

test('a list that fails to load leaves "Loading…" and is not asked for again', async () => {
  const page = await openEditor(suite);
  const served = await serveList(page, null);
  const logged = page.waitForEvent('console', (message) => message.type() === 'error');
  await openOss(page);
  await logged;
  await page.click('#oss button[type="submit"]');
  await openOss(page);
  assert.equal(await page.textContent('#oss-summary'), 'Loading…');
  assert.equal(await page.$$eval('#oss-list > *', (nodes) => nodes.length), 0);
  assert.equal(served.count, 1);
  await page.close();
});

test('the built list names the bundled packages', async () => {
  const page = await openEditor(suite);
  await openOss(page);
  await page.waitForSelector('#oss-list .oss__item');
  assert.match(await page.textContent('#oss-summary'), /^\d+ components under \d+ license texts$/);
  const names = (await items(page)).map((item) => item.name);
  assert.ok(names.some((name) => name.endsWith('· page-flip 2.0.7') || name.includes('· page-flip 2.0.7 and others')), names.join('\n'));
  assert.ok(names.some((name) => name.includes('· pdfjs-dist 6.3.289')), names.join('\n'));
  assert.ok(names.every((name) => !name.includes('(JavaScript)')));
  await page.close();
});

test('without modal dialogs, About shows a fallback dialog above the busy overlay', async () => {
  const page = await suite.browser.newPage({ viewport: { width: 1100, height: 760 } });
  await page.addInitScript(() => { delete HTMLDialogElement.prototype.showModal; });
  await page.goto(`${suite.server.url}/`);
  await page.click('.welcome [data-open-about]');
  await page.evaluate(() => { document.getElementById('busy').hidden = false; });
  const state = await page.$eval('#about', (dialog) => {
    const box = dialog.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + 20);
    return { fallback: dialog.classList.contains('about--fallback'), open: dialog.hasAttribute('open'), onTop: dialog.contains(hit) };
  });
  assert.deepEqual(state, { fallback: true, open: true, onTop: true });
  await page.evaluate(() => { document.getElementById('busy').hidden = true; });
  await page.click('#about button[type="submit"]');
  assert.equal(await page.isVisible('#about'), false);
  // Escape closes it too, as it does a modal dialog.
  await page.click('.welcome [data-open-about]');
  assert.equal(await page.isVisible('#about'), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#about'), false);
  await page.close();
});

test('an external link opens a new browsing context and leaves the editor in place', async () => {
  const page = await openEditor(suite);
  await page.evaluate(() => {
    window.opened = [];
    window.open = (...args) => { window.opened.push(args); return null; };
  });
  const before = page.url();
  await page.click('.welcome [data-open-about]');
  await page.click('#about a[data-external]');
  assert.deepEqual(await page.evaluate(() => window.opened), [['https://vellumo.app/', '_blank', 'noopener']]);
  assert.equal(page.url(), before);
  assert.equal(await isOpen(page, 'about'), true);
  await page.close();
});
