// The reader's tools in the book's markup: each written only when its option
// is on, with its part of the reader, its stylesheet and its script's hash,
// read back with a real HTML parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { parse } from 'parse5';
import { buildBookDocument } from '../../web/book/generator.js';
import { READER_PARTS } from '../../web/book/generated/texts.js';
import { breakStyleEndTags } from '../../web/book/escape.js';
import { readerScript } from '../../web/book/scripts.js';
import { all, attr, byClass, pagesOf, textOf } from './lib/html-tree.mjs';

const jpeg = (n) => `data:image/jpeg;base64,/9j/${'B'.repeat(n)}=`;
const book = (options = {}, count = 6) =>
  buildBookDocument({ title: 'Atlas', pages: pagesOf(count), ratio: 0.75, ...options });
const TOOLS = { overview: 'overview.css', goToPage: 'goto.css', fullScreen: 'fullscreen.css' };
const ALL_ON = { overview: true, goToPage: true, fullScreen: true };

const byId = (root, id) => all(root, (n) => attr(n, 'id') === id)[0];
const sha256 = (text) => 'sha256-' + createHash('sha256').update(text, 'utf8').digest('base64');

test('with every tool off the book is the plain document', () => {
  for (const sound of [false, true]) {
    assert.equal(book({ sound, overview: false, goToPage: false, fullScreen: false }), book({ sound }));
  }
});

test('each tool brings its controls, its part of the reader, its stylesheet and the hash of that reader', () => {
  const contents = { pages: [], contents: [{ title: 'Start', page: 1 }] };
  const cases = [
    [{}, ['prev', 'indicator', 'next']],
    [{ overview: true }, ['overview', 'prev', 'indicator', 'next']],
    [{ goToPage: true }, ['prev', 'goto', 'indicator', 'next']],
    [{ fullScreen: true, sound: true }, ['prev', 'indicator', 'next', 'mute', 'fullscreen']],
    [{ ...ALL_ON, sound: true, extras: contents },
      ['overview', 'contents', 'prev', 'goto', 'indicator', 'next', 'mute', 'fullscreen']],
  ];
  for (const [options, controls] of cases) {
    const name = JSON.stringify(options);
    const doc = book(options);
    const root = parse(doc);
    const nav = byClass(root, 'controls')[0];
    const ids = nav.childNodes.filter((n) => n.tagName).map((n) => attr(n, 'id') ?? attr(n.childNodes[0], 'id'));
    assert.deepEqual(ids, controls, name);

    const scripts = all(root, (n) => n.tagName === 'script');
    const reader = textOf(scripts.at(-1));
    assert.equal(reader, '\n' + readerScript(READER_PARTS, options) + '\n', name);
    assert.ok(attr(all(root, (n) => attr(n, 'http-equiv'))[0], 'content').endsWith(`'${sha256(reader)}'`), name);

    const style = textOf(all(root, (n) => n.tagName === 'style')[0]);
    for (const [option, file] of Object.entries(TOOLS)) {
      const part = READER_PARTS.find((p) => p.option === option);
      assert.equal(style.includes(breakStyleEndTags(part.style)), Boolean(options[option]), `${name}: ${file}`);
      assert.equal(reader.includes(part.text.split('\n')[0]), Boolean(options[option]), `${name}: its part`);
    }
    const ids2 = all(root, (n) => attr(n, 'id') !== undefined).map((n) => attr(n, 'id'));
    assert.equal(new Set(ids2).size, ids2.length, `${name}: ids are unique`);
  }
});

test('the full-screen button waits hidden until the reader finds the API, and the field names its purpose', () => {
  const root = parse(book(ALL_ON));
  assert.equal(attr(byId(root, 'fullscreen'), 'hidden'), '');
  assert.equal(attr(byId(root, 'fullscreen'), 'aria-pressed'), 'false');
  const field = byId(root, 'goto');
  assert.equal(attr(field, 'type'), 'text');
  assert.match(attr(field, 'aria-label'), /page number, cover or back/);
  assert.equal(attr(byId(root, 'goto-hint'), 'hidden'), '');
  assert.equal(attr(byId(root, 'goto-hint'), 'role'), 'alert');
});

test('the overview holds a tile for every page, labelled as the indicator counts, hidden and loading nothing', () => {
  const cases = [
    [1, ['Cover'], ['Cover']],
    [2, ['Cover', '1'], ['Cover', 'Page 1']],
    [5, ['Cover', '1', '2', '3', '4'], ['Cover', 'Page 1', 'Page 2', 'Page 3', 'Page 4']],
    [6, ['Cover', '1', '2', '3', '4', 'Back cover'], ['Cover', 'Page 1', 'Page 2', 'Page 3', 'Page 4', 'Back cover']],
  ];
  for (const [count, labels, names] of cases) {
    const thumbs = Array.from({ length: count }, (_, i) => jpeg(i + 1));
    const root = parse(book({ overview: thumbs }, count));
    const panel = byId(root, 'overview-panel');
    assert.equal(attr(panel, 'hidden'), '');
    assert.equal(attr(panel, 'role'), 'dialog');
    const tiles = byClass(byId(root, 'overview-grid'), 'overview__page');
    assert.deepEqual(tiles.map((t) => textOf(t)), labels, `${count} pages`);
    assert.deepEqual(tiles.map((t) => attr(t, 'aria-label')), names);
    assert.deepEqual(tiles.map((t) => attr(t, 'data-index')), labels.map((_, i) => String(i)));
    assert.ok(tiles.every((t) => attr(t, 'tabindex') === '-1'));
    // Each picture loads once its tile comes near view.
    const pictures = byClass(panel, 'overview__picture');
    assert.deepEqual(pictures.map((img) => attr(img, 'data-src')), thumbs);
    assert.ok(pictures.every((img) => attr(img, 'src') === undefined));
  }
});

test('the overview shows a page itself where it has no small picture, and a hostile one only as an address', () => {
  const pages = pagesOf(4);
  const hostile = 'data:image/jpeg;base64,AA"><script>alert(1)</script><img src="x';
  const cases = [
    [true, pages],
    [[jpeg(1), '', null, undefined], [jpeg(1), pages[1], pages[2], pages[3]]],
    [[jpeg(1)], [jpeg(1), pages[1], pages[2], pages[3]]],
    [[hostile, jpeg(2), jpeg(3), jpeg(4)], [hostile, jpeg(2), jpeg(3), jpeg(4)]],
  ];
  for (const [overview, shown] of cases) {
    const root = parse(book({ overview, pages }));
    const panel = byId(root, 'overview-panel');
    assert.deepEqual(byClass(panel, 'overview__picture').map((img) => attr(img, 'data-src')), shown);
    assert.equal(all(root, (n) => n.tagName === 'script').length, 2);
    assert.equal(all(panel, (n) => n.tagName === 'img').length, 4);
  }
});
