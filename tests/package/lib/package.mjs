// What an installed Vellumo consists of, and running the project's own
// commands (make, dpkg-deb, ...) from the tests.
import '../../lib/current-build.mjs';
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, realpathSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const APP_ID = 'app.vellumo.Vellumo';
export const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

/** Every file an install under `prefix` puts down, sorted. */
export function installedFiles(prefix) {
  return [
    `${prefix}/bin/vellumo`,
    `${prefix}/share/applications/${APP_ID}.desktop`,
    `${prefix}/share/doc/vellumo/changelog.gz`,
    `${prefix}/share/doc/vellumo/copyright`,
    ...ICON_SIZES.map((size) => `${prefix}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`),
    `${prefix}/share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
    `${prefix}/share/man/man1/vellumo.1.gz`,
    `${prefix}/share/metainfo/${APP_ID}.metainfo.xml`,
  ].sort();
}

// The tests run under `make test`, whose job-server flags mean nothing to a
// make started from here.
const cleanEnv = () => {
  const env = { ...process.env };
  for (const name of ['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL', 'MAKEOVERRIDES']) delete env[name];
  return env;
};

/** Runs a command and returns its standard output; a failure carries its output. */
export function run(command, args, options = {}) {
  try {
    return execFileSync(command, args, {
      cwd: root, env: cleanEnv(), encoding: 'utf8', maxBuffer: 64 << 20,
      stdio: ['ignore', 'pipe', 'pipe'], ...options,
    });
  } catch (error) {
    error.message += `\n${error.stdout ?? ''}${error.stderr ?? ''}`;
    throw error;
  }
}

/** Runs a command that may fail; returns its status and both outputs. */
export function attempt(command, args, options = {}) {
  const result = spawnSync(command, args, {
    cwd: root, env: cleanEnv(), encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'pipe'], ...options,
  });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

/** The regular files and links under `dir`, as absolute paths below it, sorted. */
export function filesUnder(dir, base = dir) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...filesUnder(full, base));
    else found.push(full.slice(base.length));
  }
  return found.sort();
}

/** Width and height from a PNG's header. */
export function pngSize(bytes) {
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Debian 12 merged /lib into /usr/lib, but dpkg knows each file only under
// the path its package ships it with.
function owningPackage(path) {
  const real = realpathSync(path);
  const toggled = (file) => (file.startsWith('/usr/') ? file.slice(4) : `/usr${file}`);
  for (const candidate of [path, real, toggled(path), toggled(real)]) {
    const found = attempt('dpkg-query', ['--search', candidate]);
    if (found.status === 0) return found.stdout.split(':')[0];
  }
  throw new Error(`no Debian package owns ${path}`);
}

/**
 * The Debian packages that provide the shared libraries `binary` loads
 * directly (its NEEDED entries, resolved as the dynamic loader does).
 */
export function packagesOfLinkedLibraries(binary) {
  const needed = [...run('readelf', ['--dynamic', binary]).matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)]
    .map((match) => match[1]);
  const paths = new Map();
  for (const line of run('ldd', [binary]).split('\n')) {
    const match = line.match(/^\s*(\S+) => (\/\S+)/);
    if (match) paths.set(match[1], match[2]);
  }
  return [...new Set(needed.map((name) => {
    if (!paths.has(name)) throw new Error(`${name} is not found by the dynamic loader`);
    return owningPackage(paths.get(name));
  }))].sort();
}
