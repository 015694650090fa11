// Vellumo's command line and its one instance per session: --help and
// --version answer without a display; files and folders given are imported
// once the editor is ready, each as a batch of its own in the order given;
// a second launch hands its files to the running instance and says in its
// own terminal which are missing. Each test runs its own session bus, so no
// other Vellumo on this machine can answer for it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchTestHost, privateProfile, productPath, sessionBus, testHostPath } from './lib/app.mjs';
import { png } from '../browser/lib/editor-page.mjs';
import { readStatus } from '../browser/lib/editor-state.mjs';
import { LETTER, makePdf } from '../browser/lib/pdf-fixtures.mjs';
import { buildBookDocument } from '../../web/book/generator.js';
import { bookOptions } from '../../web/editor/book-assembly.js';
import { initialStates } from '../../web/editor/book-options.js';

function run(path, args, env, cwd) {
  return new Promise((resolve) => {
    const child = spawn(path, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('exit', (code) => resolve({ code, stdout, stderr }));
  });
}

test('--help and --version answer without a display', async () => {
  const profile = privateProfile();
  const env = { ...profile.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  try {
    const version = await run(productPath, ['--version'], env);
    assert.deepEqual(version, { code: 0, stdout: 'Vellumo 0.1.0\n', stderr: '' });
    for (const option of ['--help', '-h']) {
      const help = await run(productPath, [option], env);
      assert.equal(help.code, 0, help.stderr);
      assert.match(help.stdout, /^Usage:\n {2}vellumo \[OPTION…\] \[FILE\|FOLDER…\]/);
      assert.match(help.stdout, /--version/);
      assert.equal(help.stderr, '');
    }
  } finally {
    profile.remove();
  }
});

test('files given at launch, and by a second launch, become pages of the one editor', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-launch-'));
  writeFileSync(join(scratch, 'b-photo.png'), png(30, 40, [200, 40, 40, 255]));
  writeFileSync(join(scratch, 'a-photo.png'), png(30, 40, [40, 200, 40, 255]));
  writeFileSync(join(scratch, 'Guide.pdf'), await makePdf([LETTER, LETTER]));
  writeFileSync(join(scratch, 'later.png'), png(30, 40, [40, 40, 200, 255]));
  const bus = await sessionBus();
  const env = () => ({ DBUS_SESSION_BUS_ADDRESS: bus.address });
  const host = await launchTestHost({
    args: ['--single-instance', join(scratch, 'b-photo.png'), join(scratch, 'a-photo.png'), join(scratch, 'Guide.pdf')],
    env,
  });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const names = () => host.evaluate('main', () => [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title));
    await host.waitFor(async () => (await names()).length === 4, { timeout: 60_000 });
    // A batch an argument, in the order given.
    assert.deepEqual(await names(), ['b-photo.png', 'a-photo.png', 'Guide p1', 'Guide p2']);
    assert.deepEqual(host.events.filter((e) => e.event === 'drop').map((e) => [e.groups, e.opened]), [[1, true], [1, true], [1, true]]);

    // A second launch on the same session bus hands its file over and ends.
    const second = await run(testHostPath, ['--single-instance', join(scratch, 'later.png')],
      { ...process.env, ...env(), HOME: host.home });
    assert.equal(second.code, 0, second.stderr);
    assert.equal(second.stdout.includes('"event":"started"'), false, 'the second launch opened no windows');
    await host.waitFor(async () => (await names()).length === 5, { timeout: 60_000 });
    assert.deepEqual((await names()).at(-1), 'later.png');
    assert.equal((await host.windowState('main')).visible, true);

    // A launch naming a missing file, relative to its own folder, says so
    // in its own terminal and fails; the files still reach the editor,
    // which says what it could not read. Its other files are imported, and
    // their messages join that one rather than hide it.
    writeFileSync(join(scratch, 'empty.png'), '');
    const third = await run(testHostPath, ['--single-instance', 'gone.png', 'later.png', 'empty.png'],
      { ...process.env, ...env(), HOME: host.home }, scratch);
    assert.deepEqual([third.code, third.stderr], [1, 'vellumo: gone.png: No such file or directory\n']);
    const told = await host.waitFor(async () => {
      const status = await host.evaluate('main', readStatus);
      return status.text.includes('empty.png') && status;
    }, { timeout: 60_000 });
    assert.deepEqual({ text: told.text, kind: told.kind, pages: (await names()).length }, {
      text: 'Could not import: gone.png does not exist. Could not import: empty.png is empty.',
      kind: 'error',
      pages: 6,
    });
    assert.doesNotMatch(host.stderr, /gone\.png/, 'the first instance\'s terminal stays quiet');
  } finally {
    await host.close();
    bus.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('a missing file gets the editor\'s message, as in a drop', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-launch-'));
  writeFileSync(join(scratch, 'page.png'), png(30, 40, [200, 40, 40, 255]));
  const missing = join(scratch, 'gone.png');
  const host = await launchTestHost({ args: [join(scratch, 'page.png'), missing] });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    await host.waitForEvent('drop', { timeout: 30_000 });
    const status = await host.waitFor(() => host.evaluate('main', () => {
      const text = document.getElementById('status').textContent;
      return text && { text, pages: document.querySelectorAll('#grid .thumb').length };
    }), { timeout: 30_000 });
    // Each argument is a batch of its own: the missing one alone is left out.
    assert.deepEqual(status, { text: 'Could not import: gone.png does not exist.', pages: 1 });
    assert.match(host.stderr, /gone\.png: No such file or directory/);
  } finally {
    await host.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('a saved book given at launch, as "Open With" gives it, opens for editing; one inside a folder given is left out', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vellumo-launch-'));
  const pages = ['A.png', 'B.png'].map((name, i) => {
    const src = `data:image/png;base64,${png(30 + i, 40).toString('base64')}`;
    return { id: i + 1, name, src, width: 30 + i, height: 40, extras: null };
  });
  const states = { ...initialStates(), sound: true };
  const book = buildBookDocument(bookOptions({ pages, sources: pages.map((page) => page.src), title: 'Atlas', states }));
  writeFileSync(join(scratch, 'atlas.html'), book);
  mkdirSync(join(scratch, 'folder'));
  writeFileSync(join(scratch, 'folder', 'atlas copy.html'), book);
  writeFileSync(join(scratch, 'folder', 'extra.png'), png(30, 40, [40, 40, 200, 255]));
  const host = await launchTestHost({ args: [join(scratch, 'atlas.html'), join(scratch, 'folder')] });
  try {
    await host.waitForMainWindow({ timeout: 60_000 });
    const editor = await host.waitFor(() => host.evaluate('main', () => {
      const names = [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title);
      // Each argument is a batch of its own: the book's, then the folder's.
      return names.length === 3 && {
        names,
        title: document.getElementById('title').value,
        sound: document.getElementById('sound').checked,
        status: document.getElementById('status').textContent,
      };
    }), { timeout: 60_000 });
    assert.deepEqual(editor, {
      names: ['A.png', 'B.png', 'extra.png'], title: 'Atlas', sound: true,
      status: 'Skipped 1 file that were not PNG, JPG or PDF.',
    });
  } finally {
    await host.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});
