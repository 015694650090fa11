// The web build is skipped by `make build` (and so by `make run`) while none
// of its inputs changed. `make -q` answers whether the stamp is current
// without building, and `-W file` asks "what if this file had just changed?"
// without touching it, so the source tree stays as it is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { attempt } from './lib/package.mjs';

const stamp = 'build/generated/web.stamp';
const isCurrent = (changed) =>
  attempt('make', ['--no-print-directory', '-q', ...(changed ? ['-W', changed] : []), stamp]).status === 0;

test('after a build, nothing is rebuilt while no input changed', () => {
  assert.ok(isCurrent(), 'the web build is current (run `make build` first)');
});

test('the web build runs again when one of its inputs changes, and only then', () => {
  const cases = [
    { changed: 'web/editor/main.js', rebuilds: true },
    { changed: 'web/book/reader/gestures.js', rebuilds: true },
    { changed: 'web/editor', rebuilds: true, why: 'a file added to or removed from a folder' },
    { changed: 'web/vite.config.js', rebuilds: true },
    { changed: 'package-lock.json', rebuilds: true },
    { changed: 'scripts/embed-web.mjs', rebuilds: true },
    { changed: 'scripts/licenses/host.mjs', rebuilds: true },
    { changed: 'host/CMakeLists.txt', rebuilds: true, why: 'the open-source list names the linked libraries' },
    { changed: 'host/core/config.cpp', rebuilds: false },
    { changed: 'tests/js/editor-rules.test.mjs', rebuilds: false },
    { changed: 'README.md', rebuilds: false },
  ];
  for (const { changed, rebuilds, why } of cases) {
    assert.equal(!isCurrent(changed), rebuilds, `${changed}${why ? ` (${why})` : ''}`);
  }
});
