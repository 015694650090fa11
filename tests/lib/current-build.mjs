// The browser, real-window and package tests run what is built: the web
// bundle in build/web (served to Chromium, and embedded in the host) and
// the programs in build/cmake. Importing this module brings both up to date
// with the sources first, as `make build` would, so that no test ever runs
// a stale bundle or host, whether it was started by CTest or by a plain
// `node --test`. It refuses, with the reason, when that cannot be done.
// Several test files may start at once: the builds take turns under a lock,
// and the second finds the work done.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const WEB_STAMP = 'build/generated/web.stamp';
const CMAKE_DIR = 'build/cmake';
const LOCK = 'build/.tests-build.lock';

function run(command, args) {
  return spawnSync(command, args, { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20 });
}

function refuse(why, result) {
  const output = result ? `\n${result.stdout ?? ''}${result.stderr ?? ''}${result.error ? result.error.message : ''}` : '';
  throw new Error(`the tests would run a stale build: ${why}${output}`);
}

const webIsCurrent = () => run('make', ['--no-print-directory', '-q', WEB_STAMP]).status === 0;
const hostIsCurrent = () => /no work to do/.test(run('ninja', ['-C', CMAKE_DIR, '-n']).stdout ?? '');

/** Runs `command` under the tests' build lock; refuses when it fails. */
function underLock(what, command, args) {
  mkdirSync(join(root, 'build'), { recursive: true });
  process.stderr.write(`${what}: building it again…\n`);
  const result = run('flock', [LOCK, command, ...args]);
  if (result.status !== 0) refuse(`${what}, and building it failed`, result);
}

export function ensureCurrentBuild() {
  if (!existsSync(join(root, CMAKE_DIR, 'build.ninja'))) refuse('nothing is built yet; run `make build` first');
  if (!webIsCurrent()) underLock('build/web is older than its sources', 'make', ['--no-print-directory', WEB_STAMP]);
  if (!hostIsCurrent()) underLock('the programs in build/cmake are older than their sources', 'cmake', ['--build', CMAKE_DIR]);
}

ensureCurrentBuild();
