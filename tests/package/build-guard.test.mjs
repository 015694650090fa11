// The tests' own guard against a stale build (tests/lib/current-build.mjs):
// with a web source newer than the bundle, a test file that starts builds
// the bundle again before it runs, or refuses with the reason when it
// cannot. A source's time is moved, never its content; nothing else runs
// meanwhile (RUN_SERIAL), since the bundle is rebuilt under everyone's feet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { statSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { attempt, root } from './lib/package.mjs';

const STAMP = 'build/generated/web.stamp';
const SOURCE = 'web/editor/rules.js';
const isCurrent = () => attempt('make', ['--no-print-directory', '-q', STAMP]).status === 0;

/** Starts what every browser, real-window and package test starts with. */
function startATestFile(env = process.env) {
  return spawnSync(process.execPath, ['--input-type=module', '-e', "await import('./tests/lib/current-build.mjs');"], {
    cwd: root, env, encoding: 'utf8', timeout: 600_000,
  });
}

test('a web source newer than the bundle is built again before a test runs, or the test refuses', () => {
  assert.ok(isCurrent(), 'the web build is current to begin with');
  const later = new Date();
  utimesSync(join(root, SOURCE), later, later);
  assert.equal(isCurrent(), false, `${SOURCE} made the bundle stale`);

  // Without the tools to build, the test refuses and says why.
  const refused = startATestFile({ ...process.env, PATH: '/nonexistent' });
  assert.notEqual(refused.status, 0);
  assert.match(refused.stderr, /the tests would run a stale build: build\/web is older than its sources, and building it failed/);
  assert.equal(isCurrent(), false);

  const started = startATestFile();
  assert.equal(started.status, 0, started.stderr);
  assert.match(started.stderr, /build\/web is older than its sources: building it again/);
  assert.ok(isCurrent(), 'the bundle is current again');
  assert.ok(statSync(join(root, 'build/web/index.html')).mtimeMs >= later.getTime() - 1000, 'build/web was written again');

  // And once current, starting costs no build.
  const again = startATestFile();
  assert.equal(again.status, 0, again.stderr);
  assert.equal(again.stderr, '');
});
