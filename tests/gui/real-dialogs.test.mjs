// The product's own dialogs and URL opener in the real host (the test build
// with --real-dialogs keeps them): the GTK save and open dialogs driven with
// xdotool, and the system's URL opener pointed at a stand-in browser through
// the environment. Also: closing the window during a save waits for it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost } from './lib/app.mjs';
import { png } from '../browser/lib/editor-page.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());
const xdotool = (...args) => execFileSync('xdotool', args.map(String)).toString().trim();

/** The id of the visible window titled `title`, once there is one. */
async function windowNamed(title) {
  for (let i = 0; i < 300; i++) {
    try {
      const ids = xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean);
      if (ids.length) return ids[0];
    } catch { /* none yet */ }
    await sleep(100);
  }
  throw new Error(`no window "${title}"`);
}

/** Starts a save in the page; its outcome is read later with saveOutcome(). */
function startSave(host, name, bytes = [60, 112, 62]) {
  return host.evaluate('main', (name, bytes) => {
    window.__saved = window.__VELLUMO_HOST__.invoke('save_flipbook', new Uint8Array(bytes),
      { headers: { 'x-file-name': encodeURIComponent(name) } }).then((ok) => ({ ok }), (error) => ({ error }));
    return true;
  }, name, bytes);
}
const saveOutcome = (host) => host.evaluate('main', 'window.__saved');

// Types into the focused dialog as a user does and presses Enter.
async function answerDialog(dialog, typed) {
  xdotool('windowfocus', '--sync', dialog);
  await sleep(300);
  if (typed !== undefined) {
    xdotool('key', '--clearmodifiers', 'ctrl+a');
    xdotool('type', '--delay', 20, typed);
  }
  xdotool('key', '--clearmodifiers', 'Return');
}

test('the real save dialog is modal over the editor, starts in Documents, then where the last book went', async () => {
  const host = await launchTestHost({
    args: ['--real-dialogs'],
    env: (home) => {
      mkdirSync(join(home, 'config'), { recursive: true });
      mkdirSync(join(home, 'Documents'));
      writeFileSync(join(home, 'config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
      return {};
    },
  });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.xid && state;
    });
    const documents = join(host.home, 'Documents');
    const elsewhere = join(host.home, 'elsewhere');
    mkdirSync(elsewhere);

    // The proposed name, in Documents, accepted with Enter.
    await startSave(host, 'My Book.html');
    let dialog = await windowNamed('Save flipbook');
    const transient = execFileSync('xprop', ['-id', dialog, 'WM_TRANSIENT_FOR']).toString();
    assert.equal(Number.parseInt(transient.split('#').pop(), 16), main.xid, transient);
    assert.match(execFileSync('xprop', ['-id', dialog, '_NET_WM_STATE']).toString(), /_NET_WM_STATE_MODAL/);
    // It follows the app's dark look: read off the dialog's own pixels.
    await sleep(1000);
    const shot = execFileSync('import', ['-window', dialog, 'png:-'], { maxBuffer: 64 << 20 });
    const brightness = Number(execFileSync('convert', ['png:-', '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'], { input: shot }).toString());
    assert.ok(brightness < 0.35, `the dialog's mean brightness is ${brightness}`);
    await answerDialog(dialog);
    assert.deepEqual(await saveOutcome(host), { ok: join(documents, 'My Book.html') });
    assert.equal(readFileSync(join(documents, 'My Book.html'), 'utf8'), '<p>');

    // A typed path elsewhere; the next dialog starts there.
    await startSave(host, 'second.html');
    dialog = await windowNamed('Save flipbook');
    await answerDialog(dialog, join(elsewhere, 'second.html'));
    assert.deepEqual(await saveOutcome(host), { ok: join(elsewhere, 'second.html') });
    await startSave(host, 'third.html');
    dialog = await windowNamed('Save flipbook');
    await answerDialog(dialog);
    assert.deepEqual(await saveOutcome(host), { ok: join(elsewhere, 'third.html') });

    // Escape cancels.
    await startSave(host, 'never.html');
    dialog = await windowNamed('Save flipbook');
    xdotool('windowfocus', '--sync', dialog);
    await sleep(300);
    xdotool('key', '--clearmodifiers', 'Escape');
    assert.deepEqual(await saveOutcome(host), { ok: null });
    assert.deepEqual(readdirSync(elsewhere).sort(), ['second.html', 'third.html']);

    assert.doesNotMatch(host.stderr, /Gtk-CRITICAL/);
  } finally {
    await host.close();
  }
});

// Names a file in the focused open dialog through its location entry and
// opens it, as a user typing a path does.
async function openInDialog(title, typed) {
  const dialog = await windowNamed(title);
  xdotool('windowfocus', '--sync', dialog);
  await sleep(300);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  xdotool('type', '--delay', 20, typed);
  xdotool('key', '--clearmodifiers', 'Return');
}

test('the open dialog starts in Pictures, then beside the files last chosen, and filters by kind', async () => {
  let folders;
  const host = await launchTestHost({
    env: (home) => {
      folders = { pictures: join(home, 'Pictures'), documents: join(home, 'Documents'), elsewhere: join(home, 'elsewhere') };
      for (const folder of Object.values(folders)) mkdirSync(folder);
      writeFileSync(join(folders.pictures, 'in-pictures.png'), png(30, 40, [200, 40, 40, 255]));
      writeFileSync(join(folders.elsewhere, 'first.png'), png(30, 40, [40, 200, 40, 255]));
      writeFileSync(join(folders.elsewhere, 'second.png'), png(30, 40, [40, 40, 200, 255]));
      writeFileSync(join(folders.documents, 'in-documents.png'), png(30, 40, [200, 200, 40, 255]));
      mkdirSync(join(home, 'config'), { recursive: true });
      writeFileSync(join(home, 'config', 'user-dirs.dirs'),
        'XDG_PICTURES_DIR="$HOME/Pictures"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n');
      return {};
    },
  });
  const names = () => host.evaluate('main', () => [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title));
  const opened = (count) => host.waitFor(async () => (await names()).length === count && names(), { timeout: 30_000 });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const main = await host.waitFor(async () => {
      const state = await host.windowState('main');
      return state.visible && state.xid && state;
    });
    const pressCtrlO = async () => {
      const since = host.events.length;
      xdotool('windowfocus', '--sync', main.xid);
      xdotool('key', '--clearmodifiers', 'ctrl+o');
      return host.waitForEvent('open-dialog', { since });
    };
    const clickToOpen = async (id) => {
      const since = host.events.length;
      await host.evaluate('main', (id) => (document.getElementById(id).click(), true), id);
      return host.waitForEvent('open-dialog', { since });
    };

    // Each input's own kinds, and no filter on the folder chooser.
    const cancelled = [['pick-pdf', 'Select File', ['PDF documents']], ['pick-folder', 'Add Folder', []]];
    for (const [button, title, filters] of cancelled) {
      const shown = await clickToOpen(button);
      assert.deepEqual([shown.title, shown.filters], [title, filters], button);
      xdotool('windowfocus', '--sync', await windowNamed(title));
      await sleep(300);
      xdotool('key', '--clearmodifiers', 'Escape');
    }

    // A cancelled dialog changes nothing: the first choice is still made in Pictures.
    const chooser = await pressCtrlO();
    assert.deepEqual(chooser.filters, ['All supported files', 'PNG images', 'JPEG images', 'PDF documents']);
    await openInDialog('Select Files', 'in-pictures.png');
    assert.deepEqual(await opened(1), ['in-pictures.png']);

    // A file from elsewhere; the next dialog starts beside it.
    await pressCtrlO();
    await openInDialog('Select Files', join(folders.elsewhere, 'first.png'));
    await opened(2);
    await pressCtrlO();
    await openInDialog('Select Files', 'second.png');
    assert.deepEqual((await opened(3)).slice(1), ['first.png', 'second.png']);

    // That folder gone, and Pictures too: Documents.
    rmSync(folders.elsewhere, { recursive: true });
    rmSync(folders.pictures, { recursive: true });
    await pressCtrlO();
    await openInDialog('Select Files', 'in-documents.png');
    assert.equal((await opened(4)).at(-1), 'in-documents.png');
    assert.doesNotMatch(host.stderr, /Gtk-CRITICAL/);
  } finally {
    await host.close();
  }
});

test('the real URL opener hands an allowed address to the system\'s https handler', async () => {
  let opened;
  const host = await launchTestHost({
    args: ['--real-dialogs'],
    env: (home) => {
      // A stand-in browser: a .desktop handler for https that writes its argument down.
      opened = join(home, 'opened.txt');
      const handler = join(home, 'browser.sh');
      writeFileSync(handler, `#!/bin/sh\nprintf '%s' "$1" > '${opened}'\n`);
      chmodSync(handler, 0o755);
      mkdirSync(join(home, 'data', 'applications'), { recursive: true });
      writeFileSync(join(home, 'data', 'applications', 'vellumo-test-browser.desktop'),
        `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${handler} %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n`);
      mkdirSync(join(home, 'config'), { recursive: true });
      writeFileSync(join(home, 'config', 'mimeapps.list'),
        '[Default Applications]\nx-scheme-handler/https=vellumo-test-browser.desktop\n');
      return {};
    },
  });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const outcome = await host.evaluate('main', () => window.__VELLUMO_HOST__.openUrl('https://vellumo.app/licences?from=test')
      .then((ok) => ({ ok }), (error) => ({ error })));
    assert.deepEqual(outcome, { ok: null });
    await host.waitFor(() => existsSync(opened) && readFileSync(opened, 'utf8').length > 0, { timeout: 20_000 });
    assert.equal(readFileSync(opened, 'utf8'), 'https://vellumo.app/licences?from=test');
    // An address off the website never reaches the handler.
    const refused = await host.evaluate('main', () => window.__VELLUMO_HOST__.openUrl('https://example.com/')
      .then((ok) => ({ ok }), (error) => ({ error })));
    assert.deepEqual(refused, { error: 'not allowed to open the address https://example.com/' });
  } finally {
    await host.close();
  }
});

test('closing the window during a save waits for the book before the program ends', async () => {
  const host = await launchTestHost();
  const size = 64 * 1024 * 1024;
  const folder = mkdtempSync(join(tmpdir(), 'vellumo-exit-'));
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const target = join(folder, 'big.html');
    await host.answerSaveDialog(target);
    const since = host.events.length;
    const digest = await host.evaluate('main', async (size) => {
      const bytes = new Uint8Array(size);
      for (let offset = 0; offset < size; offset += 65536) crypto.getRandomValues(bytes.subarray(offset, offset + 65536));
      window.__VELLUMO_HOST__.invoke('save_flipbook', bytes, { headers: { 'x-file-name': 'big.html' } });
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
    }, size);
    // The dialog has answered: the book is being written now.
    await host.waitForEvent('save-dialog', { since, timeout: 120_000 });
    await host.closeWindow('main');
    const exit = await host.waitForExit(120_000);
    assert.deepEqual(exit, { code: 0, signal: null });
    const written = readFileSync(target);
    assert.equal(written.length, size);
    assert.equal(createHash('sha256').update(written).digest('hex'), digest);
    assert.deepEqual(readdirSync(folder), ['big.html']);
  } finally {
    await host.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
