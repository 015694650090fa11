// `make deb`: the Debian package's control fields and its contents, read
// back with dpkg-deb as apt would see them.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { installedFiles, packagesOfLinkedLibraries, root, run } from './lib/package.mjs';

const arch = run('dpkg', ['--print-architecture']).trim();
const deb = join(root, 'build', `vellumo_0.1.0_${arch}.deb`);

before(() => {
  rmSync(deb, { force: true });
  run('make', ['--no-print-directory', 'deb']);
});

const field = (name) => run('dpkg-deb', ['--field', deb, name]).trim();

/** "a (>= 1), b | c" as [{ name, version }], alternatives flattened. */
function relations(text) {
  return text.split(/[,|]/).map((part) => part.trim()).filter(Boolean).map((part) => {
    const [, name, version] = part.match(/^(\S+)(?:\s+\((.+)\))?$/);
    return { name, version };
  });
}

test('the package is built under its Debian name in build/', () => {
  assert.ok(existsSync(deb), `${deb} exists`);
});

test('names the package, its version, architecture, maintainer and section', () => {
  assert.deepEqual(
    Object.fromEntries(['Package', 'Version', 'Architecture', 'Section', 'Priority', 'Homepage'].map((name) => [name, field(name)])),
    { Package: 'vellumo', Version: '0.1.0', Architecture: arch, Section: 'graphics', Priority: 'optional', Homepage: 'https://vellumo.app' });
  assert.match(field('Maintainer'), /^[^<>]+ <[^@\s]+@[^@\s]+>$/);
  const [summary, ...body] = field('Description').split('\n');
  assert.equal(summary, 'turn images and PDF documents into page-turning flipbooks');
  assert.ok(body.length > 2 && body.every((line) => line.startsWith(' ')), 'a long description in control-file form');
  assert.ok(Number(field('Installed-Size')) > 0);
});

test('depends, with versions, on the package of every library the program links', () => {
  const depends = relations(field('Depends'));
  const named = new Set(depends.map((dependency) => dependency.name));
  const extract = mkdtempSync(join(tmpdir(), 'vellumo-deb-'));
  try {
    run('dpkg-deb', ['--extract', deb, extract]);
    for (const library of packagesOfLinkedLibraries(join(extract, 'usr/bin/vellumo'))) {
      assert.ok(named.has(library), `Depends names ${library}`);
    }
  } finally {
    rmSync(extract, { recursive: true, force: true });
  }
  for (const name of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libbrotli1', 'libc6']) {
    const dependency = depends.find((entry) => entry.name === name);
    assert.match(dependency?.version ?? '', /^>= \S+$/, `${name} with a lowest version`);
  }
});

test('holds exactly the installed files, owned by root, with the usual modes', () => {
  // drwxr-xr-x root/root         0 2026-01-01 00:00 ./usr/bin/
  const entries = run('dpkg-deb', ['--contents', deb]).trim().split('\n').map((line) => {
    const [mode, owner, , , , path] = line.split(/\s+/);
    return { mode, owner, path: path.replace(/^\./, '') };
  });
  const files = entries.filter((entry) => !entry.mode.startsWith('d'));
  assert.deepEqual(files.map((entry) => entry.path).sort(), installedFiles('/usr'));
  for (const entry of entries) {
    const expected = entry.mode.startsWith('d') || entry.path === '/usr/bin/vellumo' ? /^[d-]rwxr-xr-x$/ : /^-rw-r--r--$/;
    assert.match(entry.mode, expected, entry.path);
    assert.equal(entry.owner, 'root/root', entry.path);
  }
});

test('carries checksums of its files for dpkg --verify', () => {
  const sums = run('dpkg-deb', ['--info', deb, 'md5sums']).trim().split('\n')
    .map((line) => '/' + line.split(/\s+/)[1]).sort();
  assert.deepEqual(sums, installedFiles('/usr'));
});
