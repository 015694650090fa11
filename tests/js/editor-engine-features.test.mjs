// The engine features the editor and its PDF page renderers need: this list
// names every feature worth checking (newer than what all three engines have
// had for years, or missing from one of them) with how the code uses it. The
// editor's sources are walked from its entry (main.js) and the renderer's
// from render-worker.js, PDF.js included; each feature used there must have
// a row in the editor's start-up check, and each row a use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PAGE_FEATURES, WORKER_FEATURES, engineNotice, missingFeatures,
} from '../../web/editor/engine-features.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const editor = join(root, 'web', 'editor');

const PAGE = [
  ['module workers', /new Worker\(/],
  ['Intl.Collator with numeric ordering', /new Intl\.Collator\(/],
  ['HTMLImageElement.decode', /\.decode\(\)/],
  ['JPEG encoding of canvases', /toDataURL\('image\/jpeg'/],
  ['TextEncoder.encodeInto', /\.encodeInto\(/],
  ['AbortController', /new AbortController\(/],
  ['inert', /\.inert\b/],
  ['HTMLDialogElement.showModal', /\.showModal\(/],
  ['folder pickers (webkitdirectory)', /webkitdirectory/],
  ['dropped folders (webkitGetAsEntry)', /webkitGetAsEntry/],
  ['CSS content-visibility', /content-visibility:/],
  ['requestIdleCallback', /requestIdleCallback\(/],
  ['navigator.hardwareConcurrency', /navigator\.hardwareConcurrency/],
];

const WORKER = [
  ['OffscreenCanvas with a 2D context', /new OffscreenCanvas\(/],
  ['OffscreenCanvas.convertToBlob', /\.convertToBlob\(/],
  ['FileReaderSync', /new FileReaderSync\(/],
  ['Uint8Array.prototype.toBase64', /\.toBase64\(\)/],
  ['ReadableStream async iteration', /for\s*await\s*\(/],
  ['ImageDecoder', /new ImageDecoder\(/],
  ['createImageBitmap', /createImageBitmap\(/],
  ['FontFace in workers', /new FontFace\(/],
  ['DecompressionStream', /new DecompressionStream\(/],
  ['CompressionStream', /new CompressionStream\(/],
  ['WebAssembly', /WebAssembly\.instantiate/],
  ['Float16Array', /Float16Array/],
  ['structuredClone', /structuredClone\(/],
  ['Promise.withResolvers', /Promise\.withResolvers\(/],
  ['Promise.try', /Promise\.try\(/],
  ['Map.prototype.getOrInsertComputed', /\.getOrInsertComputed\(/],
  ['Map.prototype.getOrInsert', /\.getOrInsert\(/],
  ['Math.sumPrecise', /Math\.sumPrecise\(/],
  ['Uint8Array.fromBase64', /Uint8Array\.fromBase64\(/],
  ['Uint8Array.prototype.toHex', /\.toHex\(\)/],
  ['Set.prototype.intersection', /\.intersection\(/],
  ['ArrayBuffer.prototype.transferToFixedLength', /\.transferToFixedLength\(/],
  ['ArrayBuffer.prototype.detached', /\.detached\b/],
  ['Iterator helpers', /\.(keys|values|entries)\(\)\.(map|filter|some|every|find|flatMap|reduce|toArray|take|drop|forEach)\(/],
  ['AbortSignal.any', /AbortSignal\.any\(/],
  ['URL.parse', /URL\.parse\(/],
  ['Response.prototype.bytes', /\)\.bytes\(\)/],
];

// The check itself names every feature; the book texts are the book's, not the editor's.
const NOT_SCANNED = /engine-features\.js$|worker-engine\.js$|\/generated\//;
const IMPORT = /(?:^|[\s;])(?:import|export)\s(?:[^'";]*?\sfrom\s*)?['"]([^'"]+)['"]/g;

/** A relative import's file, or a package's: a file inside it, or the module build it names. */
function resolveImport(specifier, from) {
  if (specifier.startsWith('.')) return resolve(dirname(from), specifier);
  const path = join(root, 'node_modules', specifier);
  if (/\.m?js$/.test(specifier)) return path;
  const manifest = JSON.parse(readFileSync(join(path, 'package.json'), 'utf8'));
  return join(path, manifest.module ?? manifest.main);
}

/** Every file the module graph from `entry` loads, with its text. */
function moduleGraph(entry) {
  const files = new Map();
  const visit = (file) => {
    if (files.has(file)) return;
    const text = readFileSync(file, 'utf8');
    files.set(file, text);
    if (!/\.(js|mjs)$/.test(file)) return;
    for (const [, specifier] of text.matchAll(IMPORT)) visit(resolveImport(specifier, file));
  };
  visit(entry);
  return [...files].filter(([file]) => !NOT_SCANNED.test(file));
}

const pageSources = [...moduleGraph(join(editor, 'main.js')), [join(editor, 'index.html'), readFileSync(join(editor, 'index.html'), 'utf8')]];
const workerSources = moduleGraph(join(editor, 'pdf', 'render-worker.js'));

/** The catalogue's features used in `sources`, with a file using each. */
function used(catalogue, sources) {
  const found = new Map();
  for (const [name, pattern] of catalogue) {
    const user = sources.find(([, text]) => pattern.test(text));
    if (user) found.set(name, user[0].slice(root.length + 1));
  }
  return found;
}

test('the module graphs reach what they should, PDF.js included', () => {
  const names = (sources) => sources.map(([file]) => file.slice(root.length + 1));
  for (const file of ['web/editor/import.js', 'web/editor/pdf/renderers.js', 'web/editor/styles/grid.css', 'web/editor/index.html']) {
    assert.ok(names(pageSources).includes(file), `page: ${file}`);
  }
  for (const file of ['web/editor/pdf/stream-iteration.js', 'node_modules/pdfjs-dist/build/pdf.mjs', 'node_modules/pdfjs-dist/build/pdf.worker.min.mjs']) {
    assert.ok(names(workerSources).includes(file), `worker: ${file}`);
  }
  assert.ok(!names(pageSources).some((file) => file.includes('pdfjs-dist')), 'PDF.js never loads in the page');
});

test('every feature the editor page and the renderers use has a row in the start-up check, and every row a use', () => {
  for (const [where, catalogue, sources, rows] of [
    ['page', PAGE, pageSources, PAGE_FEATURES],
    ['worker', WORKER, workerSources, WORKER_FEATURES],
  ]) {
    const found = used(catalogue, sources);
    const names = rows.map((row) => row.name);
    for (const [name, file] of found) assert.ok(names.includes(name), `${where}: ${file} uses ${name}, which has no check`);
    for (const name of names) assert.ok(found.has(name), `${where}: the check of ${name} has no use in the sources`);
    assert.equal(new Set(names).size, names.length, `${where}: rows are named once`);
  }
});

test('each row has either a stand-in or names what will not work, and a check that can fail', () => {
  for (const row of [...PAGE_FEATURES, ...WORKER_FEATURES]) {
    assert.ok(Boolean(row.fallback) !== Boolean(row.without), `${row.name}: one of fallback and without`);
  }
  // In a global with nothing in it every check fails, none throws out.
  for (const rows of [PAGE_FEATURES, WORKER_FEATURES]) assert.deepEqual(missingFeatures(rows, {}), rows);
});

test('the notice names each thing that will not work once, with what the engine lacks for it', () => {
  const row = (name) => [...PAGE_FEATURES, ...WORKER_FEATURES].find((feature) => feature.name === name);
  const cases = [
    [[], ''],
    [[row('requestIdleCallback'), row('ImageDecoder')], ''],
    [[row('TextEncoder.encodeInto')], 'Books cannot be saved or previewed: this engine lacks TextEncoder.encodeInto.'],
    [
      [row('OffscreenCanvas.convertToBlob'), row('ImageDecoder'), row('Math.sumPrecise'), row('TextEncoder.encodeInto')],
      'PDFs cannot be imported: this engine lacks OffscreenCanvas.convertToBlob, Math.sumPrecise. '
        + 'Books cannot be saved or previewed: this engine lacks TextEncoder.encodeInto.',
    ],
  ];
  for (const [missing, expected] of cases) assert.equal(engineNotice(missing), expected);
});
