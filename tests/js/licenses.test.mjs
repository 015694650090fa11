// The open-source list generator and the Debian copyright file written from
// the same data, run on a small fixture project with a stand-in for
// pkg-config and dpkg.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync, cpSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { collectMentions, generate } from '../../scripts/licenses/index.mjs';
import { assembleList } from '../../scripts/licenses/assemble.mjs';
import { describeLicense, holdersOf } from '../../scripts/licenses/catalogue.mjs';
import { copyrightFile, copyrightText } from '../../scripts/licenses/copyright.mjs';
import { parseDep5 } from '../../scripts/licenses/debian.mjs';

const FIXTURE = fileURLToPath(new URL('../fixtures/licenses/', import.meta.url));
const PROJECT = installedFixture(join(FIXTURE, 'project'));

/**
 * The fixture keeps its packages under installed-packages/ so that no
 * node_modules folder is committed; the generator sees the usual layout.
 */
function installedFixture(source) {
  const target = mkdtempSync(join(tmpdir(), 'licenses-project-'));
  process.on('exit', () => rmSync(target, { recursive: true, force: true }));
  const copy = (from, to) => {
    mkdirSync(to, { recursive: true });
    for (const entry of readdirSync(from, { withFileTypes: true })) {
      const name = entry.name === 'installed-packages' ? 'node_modules' : entry.name;
      if (entry.isDirectory()) copy(join(from, entry.name), join(to, name));
      else cpSync(join(from, entry.name), join(to, name));
    }
  };
  copy(source, target);
  return target;
}
const COMMON = join(FIXTURE, 'common');

// What pkg-config, the file system and dpkg would answer for the fixture.
function fakeSystem() {
  const asked = [];
  return {
    asked,
    linkLibraries(modules) {
      asked.push(...modules);
      return { names: modules.includes('fakeui-1.0') ? ['fakeui'] : [], dirs: ['/fake/lib'] };
    },
    libraryFile: (name) => (name === 'fakeui' ? '/fake/lib/libfakeui.so.0.4.2' : null),
    owners: (paths) => new Map(paths.filter((path) => path === '/fake/lib/libfakeui.so.0.4.2').map((path) => [path, 'libfakeui0'])),
    owner: (pattern) => (pattern === '*/jsonlibConfig.cmake' ? 'libjsonlib-dev' : null),
    sources: (binaries) => new Map(binaries.map((binary) => [binary, {
      libfakeui0: { source: 'fakeui', version: '1.4.2+dfsg' },
      'libjsonlib-dev': { source: 'jsonlib', version: '3.0.1' },
    }[binary]])),
    copyright: (binary) => readFileSync(join(FIXTURE, 'doc', binary, 'copyright'), 'utf8'),
    headers: (binary) => (binary === 'libjsonlib-dev' ? ['/usr/include/jsonlib/*'] : []),
  };
}

const build = (system = fakeSystem()) => assembleList(collectMentions(PROJECT, { system, commonDir: COMMON }));

test('identical texts share one entry, ordered by component count, then licence id', () => {
  const list = build();
  assert.deepEqual(list.entries.map((entry) => [entry.license, entry.components]), [
    // alpha's LICENSE, gamma's CRLF copy of it and the host library's Expat text are one text.
    ['MIT', ['alpha 1.2.0 (JavaScript)', 'fakeui 1.4.2', 'gamma 3.1.4 (JavaScript)']],
    ['Apache-2.0', ['beta 2.0.0 (JavaScript)']],
    ['GPL-3.0-or-later WITH Autoconf-exception', ['fakeui 1.4.2']],
    ['LGPL-2.1-or-later', ['fakeui 1.4.2']],
    ['Zlib', ['jsonlib 3.0.1']],
  ]);
  assert.equal(list.componentCount, 7);
  assert.deepEqual(list.entries.map((entry) => entry.name), ['MIT License', 'Apache License 2.0',
    'GNU General Public License v3.0 or later with Autoconf exception',
    'GNU Lesser General Public License v2.1 or later', 'zlib License']);
});

test('only what ships is listed', () => {
  const system = fakeSystem();
  const components = build(system).entries.flatMap((entry) => entry.components).join('\n');
  // dev dependency, optional native add-on, test-only library, packaging files
  assert.doesNotMatch(components, /delta|native/);
  assert.deepEqual(system.asked, ['fakeui-1.0']);
  assert.ok(!build().entries.some((entry) => entry.license.startsWith('GPL-2.0')));
});

test('a pointer to a common licence becomes its full text, keeping an exception', () => {
  const texts = Object.fromEntries(build().entries.map((entry) => [entry.license, entry.text]));
  assert.equal(texts['LGPL-2.1-or-later'], readFileSync(join(COMMON, 'LGPL-2.1'), 'utf8').trim());
  assert.match(texts['GPL-3.0-or-later WITH Autoconf-exception'],
    /^This script is free software[^]*As a special exception,[^]*your choice\.\n\nGNU GENERAL PUBLIC LICENSE\nVersion 3/);
  assert.doesNotMatch(texts['GPL-3.0-or-later WITH Autoconf-exception'], /On Debian systems/);
});

test('the generated module imports and keeps the texts line for line', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'licenses-'));
  try {
    const output = join(dir, 'licenses.js');
    generate(PROJECT, output, { system: fakeSystem(), commonDir: COMMON });
    const { default: list } = await import(pathToFileURL(output).href);
    assert.deepEqual(list, build());
    assert.equal(list.entries[0].text, readFileSync(join(PROJECT, 'node_modules/alpha/LICENSE'), 'utf8').trim());
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('missing inputs stop the build with a message naming them', () => {
  const dir = mkdtempSync(join(tmpdir(), 'licenses-'));
  try {
    cpSync(PROJECT, dir, { recursive: true });
    rmSync(join(dir, 'node_modules/beta/LICENSE.md'));
    assert.throws(() => collectMentions(dir, { system: fakeSystem(), commonDir: COMMON }), /beta ships no licence file/);
    const lock = JSON.parse(readFileSync(join(dir, 'package-lock.json'), 'utf8'));
    delete lock.packages['node_modules/alpha/node_modules/gamma'];
    writeFileSync(join(dir, 'package-lock.json'), JSON.stringify(lock));
    assert.throws(() => collectMentions(dir, { system: fakeSystem(), commonDir: COMMON }), /does not resolve "gamma"/);
    cpSync(join(PROJECT, 'package-lock.json'), join(dir, 'package-lock.json'));
    cpSync(join(PROJECT, 'node_modules/beta/LICENSE.md'), join(dir, 'node_modules/beta/LICENSE.md'));
    rmSync(join(dir, 'host'), { recursive: true });
    mkdirSync(join(dir, 'host'));
    assert.throws(() => collectMentions(dir, { system: fakeSystem(), commonDir: COMMON }), /CMakeLists\.txt is missing/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('Debian licence names map to SPDX ids', () => {
  const cases = [
    ['Expat', 'MIT', 'MIT License'],
    ['BSD-3-clause', 'BSD-3-Clause', 'BSD 3-Clause License'],
    ['BSD-3-clause-google', 'BSD-3-Clause', 'BSD 3-Clause License'],
    ['LGPL-2', 'LGPL-2.0-only', 'GNU Library General Public License v2 only'],
    ['LGPL-2.1+', 'LGPL-2.1-or-later', 'GNU Lesser General Public License v2.1 or later'],
    ['GPL-3+ with Bison exception', 'GPL-3.0-or-later WITH Bison-exception',
      'GNU General Public License v3.0 or later with Bison exception'],
    ['Zlib', 'Zlib', 'zlib License'],
    ['X11R5-permissive', 'LicenseRef-X11R5-permissive', 'X11R5-permissive'],
  ];
  for (const [debian, license, name] of cases) {
    assert.deepEqual(describeLicense(debian), { license, name }, debian);
  }
});

test('the copyright file covers what the program carries, by its files, and leaves linked libraries to their packages', () => {
  const mentions = collectMentions(PROJECT, { system: fakeSystem(), commonDir: COMMON });
  const text = copyrightFile(mentions, { name: 'Fixture', contact: 'Maker <maker@example.org>', source: 'https://example.org', holder: 'Maker' });
  const [header, ...paragraphs] = parseDep5(text);
  assert.equal(header.format.first, 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/');
  assert.deepEqual([header['upstream-name'].first, header['upstream-contact'].first], ['Fixture', 'Maker <maker@example.org>']);
  const files = paragraphs.filter((paragraph) => paragraph.files);
  assert.deepEqual(files.map((paragraph) => [paragraph.files.first, paragraph.copyright.first, paragraph.license.first]), [
    ['*', 'Maker', 'LicenseRef-proprietary'],
    ['node_modules/alpha/*', 'Fixture Authors', 'MIT'],
    ['node_modules/beta/*', 'the authors of beta 2.0.0 (JavaScript)', 'Apache-2.0'],
    // After alpha's own: the last paragraph that matches a file holds.
    ['node_modules/alpha/node_modules/gamma/*', 'Fixture Authors', 'MIT'],
    ['/usr/include/jsonlib/*', '2019 Fixture Authors', 'Zlib'],
  ]);
  assert.doesNotMatch(text, /fakeui|delta|native/);
  // Every licence named has its text, in its paragraph or standing alone.
  const standalone = new Set(paragraphs.filter((paragraph) => !paragraph.files).map((paragraph) => paragraph.license.first));
  for (const paragraph of files) {
    assert.ok(paragraph.license.body.join('').trim() || standalone.has(paragraph.license.first), paragraph.files.first);
  }
  assert.equal(files[1].license.body.join('\n'), readFileSync(join(PROJECT, 'node_modules/alpha/LICENSE'), 'utf8').trim());
});

test('a common licence\'s full text gives way to a pointer to Debian\'s copy; a notice before it stays', () => {
  const gpl = readFileSync(join(COMMON, 'GPL-3'), 'utf8');
  const pointer = (name, file) => `On Debian systems, the full text of the ${name} can be found in /usr/share/common-licenses/${file}.`;
  const apache = pointer('Apache License 2.0', 'Apache-2.0');
  const cases = [
    ['the licence alone', { license: 'Apache-2.0', text: '  Apache License\n  Version 2.0, January 2004\n\nTERMS…' }, apache],
    ['an exception before it', { license: 'GPL-3.0-or-later WITH Autoconf-exception', text: `As a special exception, you may copy this script.\n\n${gpl}` },
      `As a special exception, you may copy this script.\n\n${pointer('GNU General Public License version 3', 'GPL-3')}`],
    ['only named', { license: 'Apache-2.0', text: 'Licensed under the Apache License, Version 2.0.' },
      `Licensed under the Apache License, Version 2.0.\n\n${apache}`],
    ['appended to another licence', { license: 'BSD-3-Clause', text: 'BSD terms.\n----\nApache License\nVersion 2.0, January 2004\nTERMS' },
      `BSD terms.\n\n${apache}`],
    ['no common licence', { license: 'MIT', text: 'MIT License\r\n\r\nCopyright (c) 2020 Someone  \n' }, 'MIT License\n\nCopyright (c) 2020 Someone'],
  ];
  for (const [what, mention, expected] of cases) assert.equal(copyrightText(mention), expected, what);
});

test('copyright holders are read from the notice lines of a text, not from its talk of holders', () => {
  const cases = [
    ['Copyright (c) 2020 Someone', ['2020 Someone']],
    ['%%Copyright: Copyright 1990-2009 Adobe Systems Incorporated.', ['1990-2009 Adobe Systems Incorporated.']],
    ['// Copyright 2014 PDFium Authors. All rights reserved.', ['2014 PDFium Authors.']],
    ['Copyright © 2007-2011 Red Hat, Inc. All rights reserved. LIBERATION is a trademark', ['2007-2011 Red Hat, Inc.']],
    ['Copyright (c) Fixture Authors  ', ['Fixture Authors']],
    ['The above copyright notice and this permission notice', []],
    ['    Copyright (C) <year>  <name of author>', []],
    ['Copyright [yyyy] [name of copyright owner]', []],
    ['Copyright 2020 A\nCopyright 2021 B\nCopyright 2020 A', ['2020 A', '2021 B']],
  ];
  for (const [text, holders] of cases) assert.deepEqual(holdersOf(text), holders, text);
});
