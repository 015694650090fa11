// The host bridge. The shell places this script at document start into the
// top frame of its own pages only (never into frames, so a previewed book
// cannot reach it). Calls travel as POST requests to ipc://localhost/.
(() => {
  'use strict';
  if (window.top !== window || window.__VELLUMO_HOST__) return;

  const IPC = 'ipc://localhost/';
  // Large bodies go in 4 MB pieces: one 50 MB request stalls WebKit's UI
  // thread for a quarter of a second at a time, pieces of this size do not.
  const CHUNK_SIZE = 4 * 1024 * 1024;
  const OPENABLE = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const encoder = new TextEncoder();
  let uploads = 0;

  // Only byte arrays ever go out as bodies: WebKitGTK crashes reading a
  // custom-scheme request whose body is a Blob or File.
  function toBytes(payload) {
    if (payload instanceof ArrayBuffer) return new Uint8Array(payload);
    if (ArrayBuffer.isView(payload)) {
      return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
    }
    return null;
  }

  function describe(error) {
    return error instanceof Error ? error.message : String(error);
  }

  // Resolves with the host's JSON answer; rejects with the host's error value
  // itself (a string), as the page expects.
  async function post(path, body, headers) {
    headers.set('x-vellumo-length', String(body.byteLength));
    let response;
    try {
      response = await fetch(IPC + path, {
        method: 'POST', body, headers, cache: 'no-store', credentials: 'omit',
      });
    } catch (error) {
      throw `the host could not be reached: ${describe(error)}`;
    }
    const text = await response.text();
    let value = null;
    if (text !== '') {
      try { value = JSON.parse(text); } catch { value = text; }
    }
    if (!response.ok) throw value;
    return value;
  }

  function postJson(path, value, headers = new Headers()) {
    let text;
    try {
      text = JSON.stringify(value);
    } catch (error) {
      return Promise.reject(`the argument cannot be sent as JSON: ${describe(error)}`);
    }
    headers.set('x-vellumo-body', 'json');
    return post(path, encoder.encode(text === undefined ? 'null' : text), headers);
  }

  // Sends a large body ahead in pieces; the host joins them and hands the
  // command one raw body.
  async function upload(bytes) {
    uploads += 1;
    const id = `${Date.now().toString(36)}-${uploads}`;
    for (let offset = 0; offset < bytes.byteLength; offset += CHUNK_SIZE) {
      const headers = new Headers({
        'x-vellumo-body': 'raw', 'x-vellumo-upload': id, 'x-vellumo-offset': String(offset),
        'x-vellumo-total': String(bytes.byteLength),
      });
      await post('.shell/chunk', bytes.subarray(offset, offset + CHUNK_SIZE), headers);
    }
    return id;
  }

  async function invoke(command, payload = {}, { headers } = {}) {
    const path = encodeURIComponent(String(command));
    let all;
    try {
      all = new Headers(headers || {});
    } catch (error) {
      throw `invalid request headers: ${describe(error)}`;
    }
    all.set('x-vellumo-headers', [...all.keys()].join(','));
    const bytes = toBytes(payload);
    if (!bytes) return postJson(path, payload, all);
    if (bytes.byteLength <= CHUNK_SIZE) {
      all.set('x-vellumo-body', 'raw');
      return post(path, bytes, all);
    }
    const id = await upload(bytes);
    all.set('x-vellumo-body', 'upload');
    all.set('x-vellumo-upload', id);
    all.set('x-vellumo-total', String(bytes.byteLength));
    return post(path, new Uint8Array(0), all);
  }

  function convertFileSrc(path, scheme = 'asset') {
    return `${scheme}://localhost/${encodeURIComponent(path)}`;
  }

  function openUrl(url) {
    return postJson('.shell/open_url', { url: String(url) });
  }

  // Kept in the page, not sent to the host: the page opens its chooser right
  // after asking, and a message to the host could arrive after the chooser.
  // The host asks for the wish when the chooser opens.
  let folderWish = false;
  function expectFolderChoice() {
    folderWish = true;
    return Promise.resolve(null);
  }

  Object.defineProperty(window, '__VELLUMO_HOST__', {
    value: Object.freeze({ invoke, convertFileSrc, openUrl, expectFolderChoice }),
    enumerable: false,
  });

  // Links meant for a new window (target _blank, or Ctrl/Shift held) open in
  // the system browser, unless the page handled the click itself.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!link || !(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(link.href); } catch { return; }
    if (!OPENABLE.has(url.protocol)) return;
    event.preventDefault();
    openUrl(url.href).catch((error) => console.error(error));
  });

  // Files dropped on the window: WebKitGTK gives the page's drop event no
  // files, so the host answers hidden file inputs with the dropped paths, one
  // input per run of files and one per folder, and the page gets one event
  // per drop. Each drop has an id from the host; its files are kept apart
  // from other drops' and it is delivered at most once.
  const drops = new Map();
  const delivered = new Set();
  Object.defineProperty(window, '__VELLUMO_SHELL__', {
    value: Object.freeze({
      takeFolderWish() {
        const wish = folderWish;
        folderWish = false;
        return wish;
      },
      pick(id, folder) {
        return new Promise((resolve) => {
          const input = document.createElement('input');
          input.type = 'file';
          input.multiple = true;
          input.webkitdirectory = Boolean(folder);
          input.hidden = true;
          let finished = false;
          const done = () => {
            if (finished) return;
            finished = true;
            input.remove();
            const files = Array.from(input.files || []);
            if (!delivered.has(id)) drops.set(id, [...(drops.get(id) || []), ...files]);
            resolve(files.length);
          };
          input.addEventListener('change', done, { once: true });
          input.addEventListener('cancel', done, { once: true });
          (document.body || document.documentElement).append(input);
          input.click();
        });
      },
      // `opened`: the files were named on the command line, not dropped;
      // `handOver` numbers the launch that named them (0 for a drop).
      deliver(id, opened = false, handOver = 0) {
        if (delivered.has(id)) return 0;
        delivered.add(id);
        const files = drops.get(id) || [];
        drops.delete(id);
        if (files.length) window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files, opened, handOver } }));
        return files.length;
      },
      discard(id) {
        drops.delete(id);
        return null;
      },
    }),
    enumerable: false,
  });
})();
