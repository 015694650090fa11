// The npm packages that end up in the editor and the books: the lockfile's
// runtime dependency tree, starting from package.json's "dependencies".
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const LICENSE_FILE = /^(?:licen[cs]e|copying)(?:[.-].*)?$/i;

// Where Node would find `name` when required from the package at `from`.
function resolveInLock(packages, from, name) {
  let base = from;
  for (;;) {
    const candidate = `${base ? `${base}/` : ''}node_modules/${name}`;
    if (packages[candidate]) return candidate;
    if (!base) return null;
    const cut = base.lastIndexOf('node_modules/');
    base = cut <= 0 ? '' : base.slice(0, cut - 1);
  }
}

/**
 * Lists the bundled packages as `[{ name, version, license, text, notice }]`.
 * Only "dependencies" are followed: optional dependencies (pdfjs-dist's
 * native canvas for Node) and dev tools never reach the browser bundle.
 */
export function bundledPackages(root) {
  const lock = JSON.parse(readFileSync(join(root, 'package-lock.json'), 'utf8'));
  const packages = lock.packages ?? {};
  if (!packages['']) throw new Error('package-lock.json has no "packages" table (lockfile version 2 or later is needed)');
  const found = new Map();
  const queue = [['', Object.keys(packages[''].dependencies ?? {})]];
  while (queue.length) {
    const [from, names] = queue.shift();
    for (const name of names) {
      const path = resolveInLock(packages, from, name);
      if (!path) throw new Error(`package-lock.json does not resolve "${name}" (needed by ${from || 'the project'}); run npm install`);
      if (found.has(path)) continue;
      const entry = packages[path];
      found.set(path, { name, version: entry.version, license: entry.license ?? null, dir: join(root, path) });
      queue.push([path, Object.keys(entry.dependencies ?? {})]);
    }
  }
  return [...found.values()].map((pkg) => ({ ...pkg, text: licenseText(pkg), notice: mainNotice(pkg.dir) }));
}

// The comment a package's main file opens with: some packages name their
// copyright holders there rather than in their licence file.
function mainNotice(dir) {
  try {
    const { main = 'index.js' } = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
    return /^\s*\/\*[^]*?\*\//.exec(readFileSync(join(dir, main), 'utf8').slice(0, 8192))?.[0] ?? '';
  } catch {
    return '';
  }
}

function licenseText({ name, dir }) {
  let files;
  try {
    files = readdirSync(dir).filter((file) => LICENSE_FILE.test(file)).sort();
  } catch {
    throw new Error(`${name} is not installed in ${dir}; run npm ci first`);
  }
  if (files.length === 0) throw new Error(`${name} ships no licence file in ${dir}`);
  return files.map((file) => readFileSync(join(dir, file), 'utf8')).join('\n\n');
}
