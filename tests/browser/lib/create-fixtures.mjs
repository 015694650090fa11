// Page images for the create and preview tests, drawn in the browser so that
// no image tool is needed. Noise keeps the encoders from compressing them to
// nothing, which is what decides whether an optimised JPEG is the shorter one.
import { setControlValue } from './editor-state.mjs';

/** Draws the described images in `page` and returns them as files for an input. */
export async function drawImages(page, fixtures) {
  const encoded = await page.evaluate(async (list) => {
    const out = [];
    for (const fixture of list) {
      const canvas = document.createElement('canvas');
      canvas.width = fixture.width;
      canvas.height = fixture.height;
      const context = canvas.getContext('2d');
      const image = context.createImageData(fixture.width, fixture.height);
      const data = image.data;
      let seed = 12345;
      for (let y = 0; y < fixture.height; y += 1) {
        for (let x = 0; x < fixture.width; x += 1) {
          const i = (y * fixture.width + x) * 4;
          seed = (seed * 1103515245 + 12345) >>> 0;
          const noise = fixture.noise ? ((seed >>> 16) % fixture.noise) : 0;
          const [r, g, b] = fixture.colour;
          data[i] = (r + noise) & 255;
          data[i + 1] = (g + (x & 63) + noise) & 255;
          data[i + 2] = (b + (y & 63)) & 255;
          // A transparent left half, when asked for.
          data[i + 3] = fixture.transparentLeft && x < fixture.width / 2 ? 0 : (fixture.alpha ?? 255);
        }
      }
      context.putImageData(image, 0, 0);
      const url = canvas.toDataURL(fixture.type, fixture.quality);
      out.push({ name: fixture.name, url });
    }
    return out;
  }, fixtures);
  return encoded.map(({ name, url }) => {
    const [head, base64] = url.split(',');
    return { name, mimeType: head.slice(5, head.indexOf(';')), buffer: Buffer.from(base64, 'base64'), dataUrl: url };
  });
}

/** The page image sources of a book document, in page order. */
export function bookPageSources(html) {
  return [...html.matchAll(/<img class="page__art"[^>]*?src="([^"]+)"/g)].map((match) => match[1]);
}

/** Natural size and, optionally, one pixel of each data URL, measured in `page`. */
export async function measureImages(page, urls, probe) {
  return page.evaluate(async ({ list, point }) => {
    const out = [];
    for (const url of list) {
      const image = new Image();
      image.src = url;
      await image.decode();
      const result = { width: image.naturalWidth, height: image.naturalHeight, type: url.slice(5, url.indexOf(';')) };
      if (point) {
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        result.pixel = [...context.getImageData(point[0] * image.naturalWidth, point[1] * image.naturalHeight, 1, 1).data];
      }
      out.push(result);
    }
    return out;
  }, { list: urls, point: probe });
}

/**
 * A stand-in for the desktop host's bridge, installed before the editor's
 * scripts run, so the host side of the editor can be driven in Chromium.
 * `answers` maps a command to 'ok:<value JSON>', 'reject:<text>' or 'hold'
 * (stay pending until the test calls `window.__release(value)`).
 */
export async function installFakeHost(page, answers) {
  await page.addInitScript((table) => {
    window.__calls = [];
    window.__VELLUMO_HOST__ = {
      invoke(command, payload = {}, { headers } = {}) {
        const raw = payload instanceof Uint8Array || payload instanceof ArrayBuffer;
        window.__calls.push({
          command,
          headers: headers ?? {},
          text: raw ? new TextDecoder().decode(payload) : null,
          busyHidden: document.getElementById('busy')?.hidden,
          generateDisabled: document.getElementById('generate')?.disabled,
        });
        const answer = table[command] ?? 'ok:null';
        if (answer === 'hold') return new Promise((resolve) => { window.__release = resolve; });
        if (answer.startsWith('reject:')) return Promise.reject(answer.slice(7));
        return Promise.resolve(JSON.parse(answer.slice(3)));
      },
      convertFileSrc: (path, scheme) => `${location.origin}/${scheme}-scheme/${path}`,
      openUrl: () => Promise.resolve(null),
      expectFolderChoice: () => Promise.resolve(null),
    };
  }, answers);
}

/** Opens the built editor, with downloads allowed. */
export async function openEditor(browser, url, { fakeHost } = {}) {
  const page = await browser.newPage({ acceptDownloads: true });
  page.errors = [];
  page.consoleErrors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  page.on('console', (message) => { if (message.type() === 'error') page.consoleErrors.push(message.text()); });
  if (fakeHost) await installFakeHost(page, fakeHost);
  await page.goto(`${url}/index.html`);
  return page;
}

/** Imports the files through "Choose Files" and waits for their thumbnails. */
export async function addPages(page, files) {
  const before = await page.locator('#grid .thumb').count();
  await page.setInputFiles('#input-files', files.map(({ name, mimeType, buffer }) => ({ name, mimeType, buffer })));
  await page.waitForFunction((count) => document.querySelectorAll('#grid .thumb').length === count, before + files.length);
}

/** Sets a switch or the title the way a user would, so the editor's own handlers run. */
export async function setControl(page, id, value) {
  await page.evaluate(setControlValue, [id, value]);
}

/** Clicks "Create Flipbook" in a plain browser and returns the download's name and text. */
export async function createAndDownload(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#generate')]);
  const { readFile } = await import('node:fs/promises');
  const html = await readFile(await download.path(), 'utf8');
  await page.waitForFunction(() => !document.getElementById('generate').disabled);
  return { name: download.suggestedFilename(), html };
}

/** The status line's text and kind. */
export function statusOf(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    const kind = status.classList.contains('status--error') ? 'error'
      : status.classList.contains('status--ok') ? 'ok' : 'plain';
    return { text: status.textContent, kind };
  });
}
