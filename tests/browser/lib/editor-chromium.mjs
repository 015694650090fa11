// The editor checks' driver for Chromium (lib/editor-checks.mjs describes
// the calls): the built editor served with the host's own content security
// policy, real mouse and keys from Playwright, the page's own file
// choosers, and drops of real files and folders from disk over the
// DevTools protocol. Books are saved as downloads.
import { copyFileSync } from 'node:fs';
import { launchChromium } from './chromium.mjs';
import { serveFolder } from './serve.mjs';
import { WEB_ROOT, hostPolicy } from './editor-page.mjs';
import { startChromium } from './engines/chromium.mjs';
import { decodePng } from './pixels.mjs';

const KEY_NAMES = { ' ': 'Space' };

export async function startChromiumEditor({ viewport }) {
  // A browser previews from an object URL where the host has its preview
  // scheme, and a document from an object URL lives under the policy of the
  // page that made it: the book's inline scripts must run there.
  const policy = hostPolicy().replace(/frame-src [^;]*/, 'frame-src blob:')
    .replace(/script-src [^;]*/, (sources) => `${sources.replace(/ 'sha256-[^']*'/g, '')} 'unsafe-inline'`);
  const server = await serveFolder(WEB_ROOT, { policy });
  const browser = await launchChromium();
  return {
    name: 'chromium',
    startBookEngine: startChromium,
    async open() {
      const context = await browser.newContext({ viewport, acceptDownloads: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      // What the page and its workers report that a user never sees.
      const trouble = [];
      page.on('console', (message) => { if (message.type() === 'error') trouble.push(`console: ${message.text()}`); });
      page.on('requestfailed', (request) => trouble.push(`request: ${request.url()} ${request.failure()?.errorText}`));
      page.on('worker', (worker) => worker.on('console', (message) => {
        if (message.type() === 'error') trouble.push(`worker: ${message.text()}`);
      }));
      // File choosers are taken from the start: Playwright turns their
      // interception on only after a listener is added, and a key pressed
      // right after would open the headless chooser unseen.
      const choosers = [];
      let chooserWanted = null;
      page.on('filechooser', (chooser) => {
        if (chooserWanted) chooserWanted(chooser);
        else choosers.push(chooser);
        chooserWanted = null;
      });
      const nextChooser = () => (choosers.length > 0
        ? Promise.resolve(choosers.shift())
        : new Promise((resolve, reject) => {
          chooserWanted = resolve;
          setTimeout(() => reject(new Error('no file chooser opened')), 60_000).unref();
        }));
      // A browser closes no window its script did not open; the editor's
      // wish to close is recorded instead.
      await page.addInitScript(() => {
        window.close = () => { window.__closeAsked = true; };
      });
      await page.goto(`${server.url}/`);
      await page.waitForFunction(() => document.getElementById('welcome') && !document.getElementById('welcome').hidden);
      const cdp = await context.newCDPSession(page);
      return {
        pageErrors: () => errors,
        trouble: () => trouble,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        click: (selector) => page.click(selector),
        press: (key, modifiers = []) => page.keyboard.press([...modifiers, KEY_NAMES[key] ?? key].join('+')),
        type: (text) => page.keyboard.type(text),
        async choose(trigger, paths) {
          const [chooser] = await Promise.all([nextChooser(), trigger()]);
          await chooser.setFiles(paths);
        },
        async drop(paths) {
          const data = { items: [], files: paths, dragOperationsMask: 1 };
          for (const type of ['dragEnter', 'dragOver', 'drop']) {
            await cdp.send('Input.dispatchDragEvent', { type, x: viewport.width / 2, y: viewport.height / 2, data });
          }
        },
        // The status names a download by the name it was offered under.
        async save(trigger, path) {
          const [download] = await Promise.all([page.waitForEvent('download'), trigger()]);
          copyFileSync(await download.path(), path);
          return { shown: download.suggestedFilename(), offered: download.suggestedFilename() };
        },
        // A browser asks before a page is left in its own prompt; the
        // editor's dialog answers the host's question, asked here as the host does.
        requestClose: () => page.evaluate(() => window.vellumoRequestClose()),
        async closedByItself() {
          await page.waitForFunction(() => window.__closeAsked === true, null, { timeout: 60_000 });
        },
        screenshot: async () => decodePng(await page.screenshot()),
        // The editor's only workers are its PDF page renderers.
        inRenderers: (fn) => Promise.all(page.workers().map((worker) => worker.evaluate(fn))),
        close: () => context.close(),
      };
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
