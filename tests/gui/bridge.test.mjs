// The host bridge in the real host: bodies and headers reach the command
// intact, errors come back as the host's plain text, and calls from anywhere
// but our own pages are refused. One test host serves the whole file; the
// page's start-up signal is swallowed so the splash stays for a while.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';

let host;
let scratch;

// Runs in the page: invokes a command and reports the outcome as data, so a
// rejection's value (and its type) can be compared.
function invokeIn(label, command, payload, headers) {
  return host.evaluate(label, async (command, payload, headers) => {
    try {
      return { ok: await window.__VELLUMO_HOST__.invoke(command, payload ?? undefined, { headers }) };
    } catch (error) {
      return { error, type: typeof error };
    }
  }, command, payload, headers);
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vellumo-bridge-'));
  host = await launchTestHost();
  await host.waitForMainWindow();
});

after(async () => {
  await host?.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe('the splash window', () => {
  it('has the bridge but may not open addresses', async (t) => {
    // A host of its own whose splash stays up however slow the machine is.
    const held = await launchTestHost({ args: ['--ignore-startup-done', '--fallback-delay=600000'] });
    t.after(() => held.close());
    await held.waitForEvent((e) => e.event === 'load' && e.phase === 'finished' && e.label === 'splashscreen', { timeout: 60000 });
    const outcome = await held.evaluate('splashscreen', async () => {
      try {
        return { ok: await window.__VELLUMO_HOST__.openUrl('https://vellumo.app/') };
      } catch (error) {
        return { error };
      }
    });
    assert.deepEqual(outcome, { error: 'opening addresses is not allowed from the window "splashscreen"' });
    assert.deepEqual(await held.openedUrls(), []);
  });
});

describe('raw bodies', () => {
  // Sizes around the 4 MB piece size of the bridge, and the 50 MB of a big book.
  const MB = 1024 * 1024;
  for (const size of [0, 1, 4 * MB, 4 * MB + 1, 50 * MB]) {
    it(`carries ${size} bytes and the x-file-name header intact`, async () => {
      const fileName = encodeURIComponent('Mein Buch – 1.html');
      const result = await host.evaluate('main', async (size, fileName) => {
        const bytes = new Uint8Array(size);
        let x = 2463534242;
        for (let i = 0; i < size; i++) {
          x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
          bytes[i] = x & 0xff;
        }
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        const sha256 = [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
        const echo = await window.__VELLUMO_HOST__.invoke('test_echo', bytes, { headers: { 'x-file-name': fileName } });
        return { sha256, echo };
      }, size, fileName);
      assert.equal(result.echo.length, size);
      assert.equal(result.echo.sha256, result.sha256);
      assert.equal(result.echo.fileName, fileName);
      // Only the page's own headers reach the command.
      assert.deepEqual(result.echo.headers, { 'x-file-name': fileName });
    });
  }

  it('accepts an ArrayBuffer and a view into a larger buffer', async () => {
    const result = await host.evaluate('main', async () => {
      const buffer = new Uint8Array([9, 1, 2, 3, 9]).buffer;
      const whole = await window.__VELLUMO_HOST__.invoke('test_echo', buffer);
      const part = await window.__VELLUMO_HOST__.invoke('test_echo', new Uint8Array(buffer, 1, 3));
      return [whole.length, part.length, part.sha256];
    });
    assert.deepEqual(result, [5, 3, createHash('sha256').update(Buffer.from([1, 2, 3])).digest('hex')]);
  });
});

describe('JSON calls and errors', () => {
  it('sends any other argument as JSON, an empty object when none is given', async () => {
    assert.deepEqual(await invokeIn('main', 'test_echo', { a: [1, 'ü'], b: null }),
      { ok: { json: { a: [1, 'ü'], b: null }, headers: {} } });
    assert.deepEqual(await invokeIn('main', 'test_echo'), { ok: { json: {}, headers: {} } });
  });

  it('rejects with the command\'s plain error text', async () => {
    assert.deepEqual(await invokeIn('main', 'set_preview', {}),
      { error: 'expected a raw body', type: 'string' });
  });

  for (const name of ['Set_Preview', 'set_preview ', 'nothing', '.shell', '.shell/open_url']) {
    it(`rejects the unknown command ${JSON.stringify(name)}`, async () => {
      assert.deepEqual(await invokeIn('main', name, {}), { error: `command not found: ${name}`, type: 'string' });
    });
  }

  it('refuses a body the bridge did not describe, and keeps serving', async () => {
    // A Blob body crashes WebKitGTK when read; the host must never read it.
    const refused = await host.evaluate('main', async () => {
      const response = await fetch('ipc://localhost/test_echo', { method: 'POST', body: new Blob(['x']) });
      return [response.status, await response.json()];
    });
    assert.deepEqual(refused, [400, "request refused: the body's kind and length are not stated"]);
    assert.equal(await host.evaluate('main', "window.__VELLUMO_HOST__.invoke('test_echo', new Uint8Array(3)).then((echo) => echo.length)"), 3);
  });
});

describe('stated lengths and what a window may send at once', () => {
  it('refuses a body of another length than stated, an empty one stated included', async () => {
    const commands = () => host.events.filter((e) => e.event === 'command' && e.name === 'test_echo').length;
    const before = commands();
    const outcomes = await host.evaluate('main', async () => Promise.all(['0', '3', '11'].map(async (stated) => {
      const response = await fetch('ipc://localhost/test_echo', {
        method: 'POST', body: new Uint8Array(10), headers: { 'x-vellumo-body': 'raw', 'x-vellumo-length': stated },
      });
      return [stated, response.status, await response.json()];
    })));
    assert.deepEqual(outcomes, ['0', '3', '11'].map((stated) => [stated, 400, 'the request body does not match its stated length']));
    assert.equal(commands(), before, 'no such call reached the command');
  });

  it('refuses a call beyond what a window may send at once, and takes the next that fits', async (t) => {
    const MB = 1024 * 1024;
    // A host whose windows may send 6 MiB at once; each call here travels in 4 MiB pieces.
    const small = await launchTestHost({ args: [`--window-call-bytes=${6 * MB}`] });
    t.after(() => small.close());
    await small.waitForMainWindow();
    const outcomes = await small.evaluate('main', async (MB) => {
      const send = (size) => window.__VELLUMO_HOST__.invoke('test_length', new Uint8Array(size))
        .then((length) => ({ length }), (error) => ({ error }));
      const alone = await send(7 * MB);
      const together = await Promise.all([send(5 * MB), send(5 * MB)]);
      const after = await send(6 * MB);
      return { alone, together, after };
    }, MB);
    assert.deepEqual(outcomes.alone, { error: 'the call is larger than the 6 MiB the host takes in from a window at once' });
    assert.deepEqual(outcomes.together.map((outcome) => outcome.length ?? outcome.error).sort(), [
      5 * MB,
      'the host is already taking in 5 MiB from this window, and takes 6 MiB at most at once: try again when the calls under way have ended',
    ].sort());
    assert.deepEqual(outcomes.after, { length: 6 * MB });
  });
});

describe('the preview frame', () => {
  it('shows the stored book, runs its script, and has no way to the host', async () => {
    const book = `<!doctype html><meta charset="utf-8"><title>Book</title><script>
      (async () => {
        const report = { bridge: typeof window.__VELLUMO_HOST__, shell: typeof window.__VELLUMO_SHELL__, calls: [] };
        const attempts = [
          () => fetch('ipc://localhost/test_echo', { method: 'POST', body: 'x' }),
          () => fetch('ipc://localhost/test_echo', { method: 'POST', body: new Uint8Array(1),
            headers: { 'x-vellumo-body': 'raw', 'x-vellumo-length': '1' } }),
        ];
        for (const attempt of attempts) {
          try { report.calls.push((await attempt()).status); } catch { report.calls.push('failed'); }
        }
        parent.postMessage(report, '*');
      })();
    </script><p>Ünïcode book</p>`;
    const before = host.events.filter((e) => e.event === 'command' && e.name === 'test_echo').length;
    const report = await host.evaluate('main', async (book) => {
      await window.__VELLUMO_HOST__.invoke('set_preview', new TextEncoder().encode(book));
      const frame = document.createElement('iframe');
      const message = new Promise((resolve) => {
        window.addEventListener('message', (event) => resolve(event.data), { once: true });
      });
      frame.src = `${window.__VELLUMO_HOST__.convertFileSrc('book.html', 'preview')}?v=${Date.now()}`;
      document.body.append(frame);
      const report = await message;
      frame.remove();
      return report;
    }, book);
    assert.deepEqual(report, { bridge: 'undefined', shell: 'undefined', calls: ['failed', 'failed'] });
    const after = host.events.filter((e) => e.event === 'command' && e.name === 'test_echo').length;
    assert.equal(after, before, 'no call from the frame reached a command');
    assert.ok(host.events.some((e) => e.event === 'ipc-refused' && e.origin === 'preview://localhost'));
  });

  it('is addressed by convertFileSrc', async () => {
    assert.equal(await host.evaluate('main', "window.__VELLUMO_HOST__.convertFileSrc('book.html', 'preview')"),
      'preview://localhost/book.html');
  });
});

describe('opening addresses from the main window', () => {
  const allowed = ['https://vellumo.app', 'https://vellumo.app/licences', 'https://docs.vellumo.app/a?b=c'];
  const refused = ['http://vellumo.app/', 'https://evil.example/', 'https://vellumo.app.evil.example/', 'file:///etc/passwd'];

  it('opens the allowed addresses and refuses the rest with the reason', async () => {
    const outcomes = await host.evaluate('main', async (urls) => Promise.all(urls.map((url) =>
      window.__VELLUMO_HOST__.openUrl(url).then((ok) => ({ ok }), (error) => ({ error })))), [...allowed, ...refused]);
    assert.deepEqual(outcomes.slice(0, allowed.length), allowed.map(() => ({ ok: null })));
    assert.deepEqual(outcomes.slice(allowed.length), refused.map((url) => ({ error: `not allowed to open the address ${url}` })));
    // The calls ran at once, so they may reach the opener in any order.
    assert.deepEqual([...await host.openedUrls()].sort(), [...allowed].sort());
  });

  it('hands a link meant for a new window to the opener', async () => {
    await host.evaluate('main', () => {
      const link = Object.assign(document.createElement('a'), { href: 'https://vellumo.app/privacy', target: '_blank' });
      document.body.append(link);
      link.click();
      link.remove();
    });
    await host.waitFor(async () => (await host.openedUrls()).includes('https://vellumo.app/privacy'));
    assert.equal(await host.evaluate('main', 'location.href'), 'app://localhost/index.html');
  });
});

describe('saving a book', () => {
  const bytes = (text) => Array.from(new TextEncoder().encode(text));
  const save = (content, name) => host.evaluate('main', async (content, name) => {
    try {
      return { ok: await window.__VELLUMO_HOST__.invoke('save_flipbook', new Uint8Array(content),
        { headers: { 'x-file-name': encodeURIComponent(name) } }) };
    } catch (error) {
      return { error };
    }
  }, content, name);

  it('writes the bytes where the dialog says and answers the path', async () => {
    const target = join(scratch, 'saved.html');
    writeFileSync(target, 'an older and much longer book');
    await host.answerSaveDialog(target);
    assert.deepEqual(await save(bytes('<p>bøk</p>'), 'My Book.html'), { ok: target });
    assert.equal(readFileSync(target, 'utf8'), '<p>bøk</p>');
    const asked = host.events.filter((e) => e.event === 'save-dialog').at(-1);
    assert.deepEqual([asked.title, asked.proposedName, asked.filterName, asked.extensions],
      ['Save flipbook', 'My Book.html', 'Web page', ['html']]);
  });

  it('answers null and writes nothing when the dialog is cancelled', async () => {
    await host.answerSaveDialog(null);
    assert.deepEqual(await save(bytes('x'), 'other.html'), { ok: null });
    assert.equal(existsSync(join(scratch, 'other.html')), false);
  });

  it('reports a folder it cannot write to with the path and the system error', async () => {
    const target = join(scratch, 'missing', 'book.html');
    await host.answerSaveDialog(target);
    const outcome = await save(bytes('x'), 'book.html');
    assert.match(outcome.error, new RegExp(`^${target.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: .+ \\(os error \\d+\\)$`));
  });
});

describe('choosing a folder', () => {
  it('answers the next chooser with a folder when the page asked for one', async () => {
    const folder = join(scratch, 'pages');
    mkdirSync(join(folder, 'inner'), { recursive: true });
    writeFileSync(join(folder, 'a.png'), 'a');
    writeFileSync(join(folder, 'inner', 'b.jpg'), 'bb');
    await host.answerFileChooser([folder]);
    const pick = (folderWanted) => host.evaluate('main', async (folderWanted) => {
      if (folderWanted) await window.__VELLUMO_HOST__.expectFolderChoice();
      const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true });
      input.webkitdirectory = folderWanted;
      document.body.append(input);
      const changed = new Promise((resolve) => input.addEventListener('change', resolve, { once: true }));
      input.click();
      await Promise.race([changed, new Promise((resolve) => setTimeout(resolve, 60000))]);
      input.remove();
      return Array.from(input.files, (file) => file.webkitRelativePath || file.name).sort();
    }, folderWanted);
    assert.deepEqual(await pick(true), ['pages/a.png', 'pages/inner/b.jpg']);
    const asked = host.events.filter((e) => e.event === 'file-chooser').at(-1);
    assert.equal(asked.folder, true);

    // The wish is used up: the next chooser is an ordinary one.
    await host.answerFileChooser([join(folder, 'a.png')]);
    assert.deepEqual(await pick(false), ['a.png']);
    assert.equal(host.events.filter((e) => e.event === 'file-chooser').at(-1).folder, false);
  });

  // The page cannot wait for the host's answer before opening the chooser (the
  // click's user gesture would be gone), so the editor's folder wish must
  // already be known when the chooser request reaches the host.
  it('hears "Add Folder" ask for a folder before its chooser opens', async () => {
    const since = host.events.length;
    await host.answerFileChooser(null);
    await host.evaluate('main', () => (document.getElementById('pick-folder').click(), true));
    const chooser = await host.waitForEvent('file-chooser', { since });
    assert.equal(chooser.folder, true);
  });
});
