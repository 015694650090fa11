#!/usr/bin/env node
// Generates web/editor/generated/licenses.js, the open-source list the
// editor loads on demand, from the components that really go into the
// program: the npm packages bundled into the editor and the books, and the
// libraries the host links.
//
//   node scripts/licenses/index.mjs [project root] [output file]
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describeLicense, holdersOf, identifyText, splitExpression } from './catalogue.mjs';
import { licensesOfCopyright } from './debian.mjs';
import { bundledPackages } from './npm.mjs';
import { dataLicences } from '../pdfjs-data.mjs';
import { debianSystem, hostLibraries } from './host.mjs';
import { assembleList, moduleSource } from './assemble.mjs';

/** The host's CMakeLists.txt with those of the folders it adds, as one text. */
function readCmakeTree(dir) {
  const file = join(dir, 'CMakeLists.txt');
  if (!existsSync(file)) throw new Error(`${file} is missing: the host's libraries cannot be listed`);
  const text = readFileSync(file, 'utf8');
  const parts = [text];
  for (const [, folder] of text.replace(/#[^\n]*/g, '').matchAll(/add_subdirectory\s*\(\s*([^\s)]+)/gi)) {
    const path = folder.replace(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\/?/, '');
    parts.push(readCmakeTree(join(dir, path)));
  }
  return parts.join('\n');
}

/**
 * Every (component, licence text) pair of the program, as `{ component,
 * license, name, text, files, holders }`. `files` lists, as copyright-file
 * patterns, where a component the program carries comes from; it is null
 * for a library the program links, which comes in a package of its own.
 * `holders` is given when a machine-readable source or the package's own
 * notice names them and the licence text does not.
 */
export function collectMentions(root, { system = debianSystem, commonDir = '/usr/share/common-licenses' } = {}) {
  const mentions = [];
  for (const pkg of bundledPackages(root)) {
    const component = `${pkg.name} ${pkg.version} (JavaScript)`;
    const folder = relative(root, pkg.dir);
    // A choice of licences ("MIT OR Apache-2.0") keeps its expression as
    // the id; the shipped text then names itself.
    const names = splitExpression(pkg.license ?? '');
    const described = names.length === 1
      ? describeLicense(names[0])
      : { ...identifyText(pkg.text), ...(pkg.license ? { license: pkg.license } : {}) };
    const holders = holdersOf(pkg.text).length ? undefined : holdersOf(pkg.notice);
    mentions.push({ component, ...described, text: pkg.text, files: [`${folder}/*`], holders });
    // The data the editor serves beside PDF.js brings components of its own.
    if (pkg.name === 'pdfjs-dist') {
      for (const { component: part, licence, text, files } of dataLicences(pkg.dir)) {
        mentions.push({
          component: `${part}, with pdfjs-dist ${pkg.version}`, ...describeLicense(licence), text, files: [`${folder}/${files}`],
        });
      }
    }
  }
  for (const library of hostLibraries(readCmakeTree(join(root, 'host')), system)) {
    const component = `${library.name} ${library.version}`;
    for (const licence of licensesOfCopyright(library.copyright, { commonDir, identify: identifyText })) {
      mentions.push({ component, ...licence, files: library.files });
    }
  }
  return mentions;
}

export function generate(root, output, options) {
  const source = moduleSource(assembleList(collectMentions(root, options)));
  mkdirSync(dirname(output), { recursive: true });
  // An unchanged file keeps its time stamp, so watchers do not rebuild.
  if (!existsSync(output) || readFileSync(output, 'utf8') !== source) writeFileSync(output, source);
  return source;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '../..'));
  const output = resolve(process.argv[3] ?? join(root, 'web/editor/generated/licenses.js'));
  try {
    generate(root, output);
  } catch (error) {
    console.error(`licenses: ${error.message}`);
    process.exit(1);
  }
}
