// The book's one reader script is joined from its parts, a tool's part only
// when its option is on, and the policy names each script by its hash.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from 'acorn';
import { READER_PARTS as PART_FILES } from '../../web/book/reader/parts.mjs';
import { READER_PARTS, SCRIPT_HASHES } from '../../web/book/generated/texts.js';
import { partOptions, readerKey, readerScript } from '../../web/book/scripts.js';

const parts = [
  { text: 'var a = 1;\n' },
  { option: 'overview', text: 'var overview = 2;\n' },
  { option: 'search', text: 'var search = 3;\n' },
  { text: 'open();\n' },
];

test('a tool\'s part is carried exactly when its option is on, in the listed order', () => {
  const cases = [
    [{}, ['a', 'open'], ''],
    [{ overview: true }, ['a', 'overview', 'open'], 'overview'],
    [{ search: true, overview: false }, ['a', 'search', 'open'], 'search'],
    [{ search: 1, overview: true, sound: true }, ['a', 'overview', 'search', 'open'], 'overview+search'],
  ];
  for (const [options, carried, key] of cases) {
    const script = readerScript(parts, options);
    const found = [...script.matchAll(/^ {2}(?:var (\w+)|(open)\(\))/gm)].map((m) => m[1] ?? m[2]);
    assert.deepEqual(found, carried, JSON.stringify(options));
    assert.equal(readerKey(parts, options), key);
  }
  assert.deepEqual(partOptions(parts), ['overview', 'search']);
});

test('the reader is one strict ES5 function that defines no globals and lists every part once', () => {
  const everyTool = Object.fromEntries(partOptions(READER_PARTS).map((name) => [name, true]));
  for (const options of [{}, everyTool]) {
    const script = readerScript(READER_PARTS, options);
    // Old mobile browsers read the book too.
    const program = parse(script, { ecmaVersion: 5 });
    assert.deepEqual(program.body.map((node) => node.type), ['ExpressionStatement']);
    assert.equal(program.body[0].expression.callee.type, 'FunctionExpression');
    assert.match(script, /^(\/\/.*\n)+\(function \(\) \{\n {2}'use strict';\n/);
    assert.ok(script.endsWith('\n}());\n'));
    // Everything inside the function is indented: nothing stands at the top level.
    const body = script.slice(script.indexOf('\n', script.indexOf('(function () {')) + 1, -'}());\n'.length);
    assert.deepEqual(body.split('\n').filter((line) => line && !line.startsWith('  ')), []);
    // The parts share one scope, where a second declaration of a name would
    // silently replace the first.
    const names = program.body[0].expression.callee.body.body.flatMap((node) =>
      (node.type === 'FunctionDeclaration' ? [node.id.name]
        : node.type === 'VariableDeclaration' ? node.declarations.map((d) => d.id.name) : []));
    assert.deepEqual(names.filter((name, i) => names.indexOf(name) !== i), [], 'names declared twice');
  }
  assert.equal(READER_PARTS.length, PART_FILES.length);
  assert.equal(new Set(PART_FILES.map((part) => part.file)).size, PART_FILES.length);
  assert.equal(PART_FILES.at(-1).file, 'start.js', 'the part that opens the book comes last');
  // A hash for every choice of tools, and no more.
  assert.equal(Object.keys(SCRIPT_HASHES.reader).length, 2 ** partOptions(READER_PARTS).length);
});
