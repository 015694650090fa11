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

// A test run by `make test` inherits its make's job server, which is not
// this build's to use.
const env = Object.fromEntries(Object.entries(process.env)
  .filter(([name]) => !['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL', 'MAKEOVERRIDES'].includes(name)));

function run(command, args) {
  return spawnSync(command, args, { cwd: root, env, encoding: 'utf8', maxBuffer: 64 << 20 });
}

function refuse(why, result) {
  const output = result ? `\n${result.stdout ?? ''}${result.stderr ?? ''}${result.error ? result.error.message : ''}` : '';
  throw new Error(`the tests would run a stale build: ${why}${output}`);
}

const webIsCurrent = () => run('make', ['--no-print-directory', '-q', WEB_STAMP]).status === 0;

/** Runs `command` under the tests' build lock; refuses when it fails. */
function underLock(what, command, args) {
  mkdirSync(join(root, 'build'), { recursive: true });
  const result = run('flock', [LOCK, command, ...args]);
  if (result.status !== 0) refuse(`${what}, and building it failed`, result);
  return result.stdout;
}

function ensureCurrentBuild() {
  if (!existsSync(join(root, CMAKE_DIR, 'build.ninja'))) refuse('nothing is built yet; run `make build` first');
  if (!webIsCurrent()) {
    process.stderr.write('build/web is older than its sources: building it again…\n');
    underLock('build/web is older than its sources', 'make', ['--no-print-directory', WEB_STAMP]);
  }
  // Ninja tells no work from work only by doing it (the test list is a glob
  // it checks each time), and doing nothing takes a moment.
  const built = underLock('the programs in build/cmake are older than their sources', 'cmake', ['--build', CMAKE_DIR]);
  if (!/no work to do/.test(built)) process.stderr.write('the programs in build/cmake were older than their sources: built them again\n');
}

ensureCurrentBuild();
