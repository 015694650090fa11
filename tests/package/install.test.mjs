// `make install` into a staging folder, as a packager runs it: what lands
// where, and what the desktop's own validators say about it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { APP_ID, ICON_SIZES, attempt, filesUnder, installedFiles, packagesOfLinkedLibraries, pngSize, root, run } from './lib/package.mjs';

let stage;
const staged = (path) => join(stage, path);

before(() => {
  stage = mkdtempSync(join(tmpdir(), 'vellumo-install-'));
  run('make', ['--no-print-directory', 'install', `DESTDIR=${stage}`, 'PREFIX=/usr']);
});
after(() => rmSync(stage, { recursive: true, force: true }));

test('installs the program, desktop entry, metainfo, icons, manual page, copyright file and changelog, and nothing else', () => {
  assert.deepEqual(filesUnder(stage), installedFiles('/usr'));
  assert.equal(statSync(staged('/usr/bin/vellumo')).mode & 0o777, 0o755);
  for (const size of ICON_SIZES) {
    const icon = readFileSync(staged(`/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`));
    assert.deepEqual(pngSize(icon), { width: size, height: size }, `the ${size} px icon`);
  }
});

test('the staged install does not touch the record that `make uninstall` reads', () => {
  const record = attempt('grep', ['-F', stage, join(root, 'build/installed-files.txt')]);
  assert.notEqual(record.status, 0, 'no staged path is recorded');
});

test('the desktop entry passes desktop-file-validate without a remark', () => {
  const result = attempt('desktop-file-validate', [staged(`/usr/share/applications/${APP_ID}.desktop`)]);
  assert.deepEqual(result, { status: 0, stdout: '', stderr: '' });
});

// Only pedantic remarks may remain: the id's capitals, which the desktop's
// application id requires, are one.
const validatorIssues = (result) =>
  (result.stdout + result.stderr).split('\n').filter((line) => /^[EWI]: /.test(line));

test('the metainfo passes appstreamcli validate --pedantic with no errors, warnings or infos', () => {
  const file = staged(`/usr/share/metainfo/${APP_ID}.metainfo.xml`);
  const result = attempt('appstreamcli', ['validate', '--no-net', '--pedantic', '--no-color', file]);
  assert.deepEqual(validatorIssues(result), []);
  assert.equal(result.status, 0, result.stdout);
});

test('the installed tree passes appstreamcli validate-tree: launchable, icons and metainfo agree', () => {
  const result = attempt('appstreamcli', ['validate-tree', '--no-net', '--no-color', stage]);
  assert.deepEqual(validatorIssues(result), []);
  assert.equal(result.status, 0, result.stdout);
});

test('the manual page renders without warnings and is indexed under its name', () => {
  const page = staged('/usr/share/man/man1/vellumo.1.gz');
  const rendered = attempt('man', ['--warnings', '--local-file', page], { env: { ...process.env, MANWIDTH: '80', LC_ALL: 'C.UTF-8' } });
  assert.equal(rendered.stderr, '');
  assert.match(rendered.stdout, /vellumo \[OPTION\.\.\.\] \[FILE\|FOLDER\.\.\.\]/);
  assert.equal(run('lexgrog', [page]).trim(), `${page}: "vellumo - turn images and PDF documents into page-turning flipbooks"`);
});

test('the installed program is stripped, has no run path into the build and loads only packaged libraries', () => {
  const binary = staged('/usr/bin/vellumo');
  assert.doesNotMatch(run('readelf', ['--section-headers', binary]), /\.debug_info/);
  assert.doesNotMatch(run('readelf', ['--dynamic', binary]), /R(UN)?PATH/);
  assert.ok(packagesOfLinkedLibraries(binary).includes('libwebkit2gtk-4.1-0'));
});

test('the installed program, started from /, shows windows of the class the desktop entry names', () => {
  const entry = readFileSync(staged(`/usr/share/applications/${APP_ID}.desktop`), 'utf8');
  const wmClass = entry.match(/^StartupWMClass=(.*)$/m)[1];
  const identity = JSON.parse(run('xvfb-run', ['-a', 'node', join(root, 'tests/package/lib/window-identity.mjs'), staged('/usr/bin/vellumo')]));
  assert.deepEqual(identity.wmClass, ['vellumo', wmClass]);
});

// Folders an install under `prefix` creates when none of them exist yet.
function installedFolders(prefix) {
  const folders = new Set([prefix]);
  for (const file of installedFiles(prefix)) {
    for (let folder = dirname(file); folder.length > prefix.length; folder = dirname(folder)) folders.add(folder);
  }
  return [...folders].map((folder) => `${folder}/`);
}

/** The files, links and empty folders (ending in "/") under `dir`, relative to it, sorted. */
function treeOf(dir) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = join(dir, entry.name);
    if (!entry.isDirectory()) found.push(entry.name);
    else {
      const inside = treeOf(full);
      found.push(...(inside.length ? inside.map((path) => `${entry.name}/${path}`) : [`${entry.name}/`]));
    }
  }
  return found.sort();
}

test('an install under a prefix registers with the desktop; `make uninstall` takes back its files, the folders it made and caches left with nothing to list', () => {
  const otherApp = '[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\nMimeType=image/png;\n';
  const cases = [
    { what: 'a prefix that does not exist yet goes entirely', before: {}, after: [] },
    {
      what: 'what was there before stays, and the caches go on listing it',
      before: { 'share/applications/other.desktop': otherApp, 'share/icons/hicolor/48x48/apps/other.png': 'icon', 'share/man/man1/': null },
      after: ['share/applications/mimeinfo.cache', 'share/applications/other.desktop', 'share/icons/hicolor/48x48/apps/other.png',
        'share/icons/hicolor/icon-theme.cache', 'share/man/man1/'],
    },
  ];
  for (const { what, before, after } of cases) {
    const dir = mkdtempSync(join(tmpdir(), 'vellumo-prefix-'));
    const prefix = join(dir, 'prefix');
    // A record of its own, so a real install's record is left alone.
    const record = join(dir, 'installed-files.txt');
    const mimeCache = join(prefix, 'share/applications/mimeinfo.cache');
    try {
      for (const [path, text] of Object.entries(before)) {
        mkdirSync(join(prefix, text === null ? path : dirname(path)), { recursive: true });
        if (text !== null) writeFileSync(join(prefix, path), text);
      }
      const created = installedFolders(prefix).filter((folder) => !existsSync(folder)).sort();
      run('make', ['--no-print-directory', 'install', `PREFIX=${prefix}`, `INSTALLED=${record}`]);
      const recorded = readFileSync(record, 'utf8').trim().split('\n');
      assert.deepEqual(recorded.filter((line) => !line.endsWith('/')), installedFiles(prefix), what);
      assert.deepEqual(recorded.filter((line) => line.endsWith('/')).sort(), created, `${what}: the folders the install created`);
      for (const type of ['application/pdf', 'image/png', 'image/jpeg']) {
        assert.match(readFileSync(mimeCache, 'utf8'), new RegExp(`^${type}=.*${APP_ID}\\.desktop;`, 'm'), `"Open With" offers Vellumo for ${type}`);
      }
      assert.ok(existsSync(join(prefix, 'share/icons/hicolor/icon-theme.cache')), 'the icon cache is refreshed');

      run('make', ['--no-print-directory', 'uninstall', `INSTALLED=${record}`]);
      assert.deepEqual(existsSync(prefix) ? treeOf(prefix) : [], after, what);
      assert.equal(existsSync(prefix), after.length > 0, `${what}: a prefix the install created is gone`);
      if (existsSync(mimeCache)) {
        assert.match(readFileSync(mimeCache, 'utf8'), /^image\/png=other\.desktop;$/m);
        assert.doesNotMatch(readFileSync(mimeCache, 'utf8'), /vellumo/i);
        assert.ok(!readFileSync(join(prefix, 'share/icons/hicolor/icon-theme.cache')).includes(APP_ID), 'the icon cache forgets Vellumo');
      }
      assert.ok(!existsSync(record), 'the record is gone with the files');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});
