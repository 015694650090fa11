// External links and the about dialog inside the real host: links reach the
// host's URL opener (recorded by the test build), which refuses addresses
// off the product website.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchTestHost } from './lib/app.mjs';

let host;
before(async () => {
  host = await launchTestHost();
  await host.waitForMainWindow();
});
after(async () => { await host?.close(); });

const inEditor = (js, ...args) => host.evaluate('main', js, ...args);

test('the website link in the about dialog opens the system browser and the editor stays', async () => {
  const before = await inEditor(() => location.href);
  const opened = host.events.length;
  const state = await inEditor(() => {
    document.querySelector('[data-open-about]').click();
    const link = document.querySelector('#about a[data-external]');
    link.click();
    return { about: document.getElementById('about').open, title: document.title };
  });
  assert.deepEqual(state, { about: true, title: 'Vellumo' });
  const event = await host.waitForEvent('url-opened', { since: opened });
  assert.equal(event.url, 'https://vellumo.app/');
  assert.deepEqual(await host.openedUrls(), ['https://vellumo.app/']);
  assert.equal(await inEditor(() => location.href), before);
});

test('addresses off the website are refused with an error and nothing opens', async () => {
  const cases = ['https://example.com/', 'http://vellumo.app/', 'https://vellumo.app.example.com/'];
  for (const url of cases) {
    const result = await inEditor((address) => window.__VELLUMO_HOST__.openUrl(address)
      .then(() => ({ opened: true }), (error) => ({ error: typeof error === 'string' ? error : String(error) })), url);
    assert.equal(result.opened, undefined, url);
    assert.ok(result.error, url);
  }
  // A refused link clicked in the page is only logged; the editor stays.
  const openedBefore = await host.openedUrls();
  const before = await inEditor(() => location.href);
  await inEditor(() => {
    window.loggedErrors = [];
    const log = console.error;
    console.error = (...args) => { window.loggedErrors.push(args.map(String).join(' ')); log(...args); };
    const link = Object.assign(document.createElement('a'), { href: 'https://example.com/', textContent: 'x' });
    link.dataset.external = '';
    document.body.append(link);
    link.click();
    link.remove();
    return true;
  });
  await host.waitFor(() => inEditor(() => window.loggedErrors.length > 0));
  assert.deepEqual(await host.openedUrls(), openedBefore);
  assert.equal(await inEditor(() => location.href), before);
});
