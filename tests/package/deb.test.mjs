// `make deb`: the Debian package's control fields and its contents, read
// back with dpkg-deb as apt would see them, its documents read with Debian's
// own parsers, and what lintian says of it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { attempt, installedFiles, packagesOfLinkedLibraries, root, run } from './lib/package.mjs';

const arch = run('dpkg', ['--print-architecture']).trim();
const deb = join(root, 'build', `vellumo_0.1.0_${arch}.deb`);
let extract;
const program = () => join(extract, 'usr/bin/vellumo');
const documents = 'usr/share/doc/vellumo';

before(() => {
  rmSync(deb, { force: true });
  run('make', ['--no-print-directory', 'deb']);
  extract = mkdtempSync(join(tmpdir(), 'vellumo-deb-'));
  run('dpkg-deb', ['--extract', deb, extract]);
});
after(() => rmSync(extract, { recursive: true, force: true }));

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
  for (const library of packagesOfLinkedLibraries(program())) {
    assert.ok(named.has(library), `Depends names ${library}`);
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

test('lintian finds no error or warning, nor a program built without Debian\'s hardening', () => {
  const result = attempt('lintian', ['--display-info', '--tag-display-limit', '0', deb]);
  const tags = result.stdout.split('\n').filter((line) => /^[EWI]: /.test(line));
  assert.deepEqual(tags.filter((line) => /^[EW]: /.test(line)), [], result.stdout);
  assert.deepEqual(tags.filter((line) => /hardening-|binary-has-unneeded-section/.test(line)), []);
  assert.equal(result.status, 0, result.stdout + result.stderr);
});

test('the program is built with Debian\'s hardening flags, without the compiler\'s comment', () => {
  const dynamic = run('readelf', ['--dynamic', program()]);
  const symbols = run('readelf', ['--dyn-syms', '--wide', program()]);
  const checks = [
    ['position-independent', run('readelf', ['--file-header', program()]), /Type:\s+DYN \(Position-Independent Executable/],
    ['read-only relocations', run('readelf', ['--program-headers', '--wide', program()]), /GNU_RELRO/],
    ['bound at start-up', dynamic, /\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b/],
    ['stack protector', symbols, /\b__stack_chk_fail\b/],
    ['fortified functions', symbols, /\b__\w+_chk\b/],
  ];
  for (const [what, output, pattern] of checks) assert.match(output, pattern, what);
  assert.doesNotMatch(run('readelf', ['--section-headers', '--wide', program()]), /\.comment/);
});

// Debian's own reader of the format, strict: every paragraph has its fields
// and every licence named has a text.
function readCopyright(file) {
  const script = `
import json, sys, debian.copyright as c
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = c.Copyright(f, strict=True)
print(json.dumps({
    "format": copyright.header.format,
    "name": copyright.header.upstream_name,
    "files": [[list(p.files), p.license.synopsis, bool(p.license.text)] for p in copyright.all_files_paragraphs()],
    "owner": {path: copyright.find_files_paragraph(path).license.synopsis for path in sys.argv[2:]},
}))`;
  const paths = ['web/editor/main.js', 'node_modules/pdfjs-dist/build/pdf.mjs', 'node_modules/pdfjs-dist/cmaps/Adobe-Japan1-UCS2.bcmap'];
  return JSON.parse(run('/usr/bin/python3', ['-c', script, file, ...paths]));
}

test('the copyright file is machine-readable and names each package the program carries', () => {
  const copyright = readCopyright(join(extract, documents, 'copyright'));
  assert.equal(copyright.format, 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/');
  assert.equal(copyright.name, 'Vellumo');
  const standalone = new Set(['LicenseRef-proprietary']);
  for (const [files, license, hasText] of copyright.files) assert.ok(hasText || standalone.has(license), `${files}: ${license}`);
  const covered = copyright.files.flatMap(([files]) => files);
  const { dependencies } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
  for (const name of Object.keys(dependencies)) assert.ok(covered.includes(`node_modules/${name}/*`), name);
  assert.ok(covered.includes('/usr/include/nlohmann/*'), 'the JSON library compiled into the host');
  assert.deepEqual(copyright.owner, {
    'web/editor/main.js': 'LicenseRef-proprietary',
    'node_modules/pdfjs-dist/build/pdf.mjs': 'Apache-2.0',
    'node_modules/pdfjs-dist/cmaps/Adobe-Japan1-UCS2.bcmap': 'BSD-3-Clause',
  });
  // The libraries it links have their own packages and copyright files.
  assert.doesNotMatch(readFileSync(join(extract, documents, 'copyright'), 'utf8'), /WebKitGTK|^Files:.*gtk/im);
});

test('the changelog is a Debian changelog of this version by the package\'s maintainer', () => {
  const text = gunzipSync(readFileSync(join(extract, documents, 'changelog.gz'))).toString('utf8');
  const parsed = run('dpkg-parsechangelog', ['--file', '-', '--all'], { input: text, stdio: ['pipe', 'pipe', 'pipe'] });
  const fields = Object.fromEntries([...parsed.matchAll(/^(Source|Version|Maintainer|Date): (.*)$/gm)].map((m) => [m[1], m[2]]));
  assert.equal(fields.Source, 'vellumo');
  assert.equal(fields.Version, field('Version'));
  assert.equal(fields.Maintainer, field('Maintainer'));
  assert.ok(!Number.isNaN(Date.parse(fields.Date)), fields.Date);
  assert.match(parsed, /^ {3}\* \S/m, 'at least one change');
});
