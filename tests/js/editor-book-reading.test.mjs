// A saved book opened again: books made by the generator from page records
// as the editor makes them, read back through a real HTML parser, must give
// the same pages, title and options, and make the very same book again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildBookDocument } from '../../web/book/generator.js';
import { BOOK_OPTIONS, initialStates } from '../../web/editor/book-options.js';
import { bookOptions, isOptimised } from '../../web/editor/book-assembly.js';
import { NotABook, DamagedBook, openedPage, readBook } from '../../web/editor/book-reading.js';
import { parsedRoot } from './lib/parsed-document.mjs';

const png = (n) => `data:image/png;base64,iVBORw0KGgo${'A'.repeat(n)}=`;
const jpeg = (n) => `data:image/jpeg;base64,/9j/${'B'.repeat(n)}`;
// The sizes the pictures decode to, as the editor would measure them.
const NATURAL = new Map();
function picture(src, width, height) {
  NATURAL.set(src, { width, height });
  return src;
}
// What phone optimisation made of the cover: smaller, so its ratio rounds differently.
const SMALL_COVER = picture(jpeg(90), 1200, 1601);

const GUIDE = 7;
const PAGES = [
  { id: 1, name: 'cover.png', src: picture(png(1), 3000, 4001), thumb: jpeg(1), width: 3000, height: 4001, extras: null },
  {
    id: 2, name: 'Guide p1', src: picture(jpeg(2), 600, 800), thumb: jpeg(2), width: 600, height: 800,
    source: { doc: GUIDE, index: 0 },
    extras: {
      // Words the book spaces apart, a blank run between two, markup and control characters.
      text: [
        { str: 'Field', x: 0.1, y: 0.05, w: 0.08, h: 0.02 },
        { str: 'guide', x: 0.19, y: 0.05, w: 0.08, h: 0.02 },
        { str: ' ', x: 0.27, y: 0.05, w: 0.01, h: 0.02 },
        { str: '<b>&amp;\u0001\t"x"', x: 0.123456, y: 0.5, w: 0.123456, h: 0.0123456 },
        { str: 'Next line', x: 0.1, y: 0.6, w: 0.2, h: 0.02 },
      ],
      links: [
        { x: 0.1, y: 0.123456, w: 0.3, h: 0.05, href: 'https://example.com/a?b=1&c=2' },
        { x: 0.5, y: 0.9, w: 0.25, h: 0.04, target: { doc: GUIDE, index: 1 } },
      ],
      outline: [{ title: 'Intro', depth: 0, order: 0 }],
    },
  },
  {
    id: 3, name: 'Guide p2', src: picture(jpeg(3), 600, 800), thumb: jpeg(3), width: 600, height: 800,
    source: { doc: GUIDE, index: 1 },
    extras: { text: [], links: [], outline: [{ title: 'Part <2> & "more"', depth: 1, order: 1 }] },
  },
  { id: 4, name: 'back.jpg', src: picture(jpeg(4), 600, 800), thumb: jpeg(4), width: 600, height: 800, extras: null },
];

/** Saves `pages` as "Create Flipbook" would; with phones on, the cover's picture is made smaller. */
function save(pages, { title, states }) {
  const sources = pages.map((page) => page.src);
  const optimised = pages.map(isOptimised);
  if (states.phone && !optimised[0]) {
    sources[0] = SMALL_COVER;
    optimised[0] = true;
  }
  return buildBookDocument(bookOptions({ pages, sources, optimised, title, states }));
}

/** Opens a saved book as the editor does, measuring each picture from NATURAL. */
function open(html, fileName = 'atlas.html') {
  const book = readBook(parsedRoot(html), { fileName, doc: 'book1' });
  const pages = book.pages.map((read, index) => openedPage(read, index, 'book1', {
    id: 100 + index, ...NATURAL.get(read.src), thumb: read.thumb ? null : jpeg(50 + index),
  }));
  return { ...book, pages };
}

// The option sets: a new editor's, each option turned the other way alone, and every option on.
const flipped = (id) => ({ ...initialStates(), [id]: !initialStates()[id] });
const OPTION_SETS = [
  ['a new editor\'s options', initialStates()],
  ...BOOK_OPTIONS.map(({ id }) => [`${id} ${initialStates()[id] ? 'off' : 'on'}`, flipped(id)]),
  ['every option on', Object.fromEntries(BOOK_OPTIONS.map(({ id }) => [id, true]))],
];

test('a saved book opens with its pages, names, title and options, and saves again to the same bytes', async (t) => {
  for (const [name, states] of OPTION_SETS) {
    await t.test(name, () => {
      const saved = save(PAGES, { title: 'Field Guide', states });
      const opened = open(saved);
      assert.deepEqual(opened.states, states);
      assert.equal(opened.title, 'Field Guide');
      assert.deepEqual(opened.pages.map((page) => page.name), PAGES.map((page) => page.name));
      assert.deepEqual(opened.pages.map((page) => page.src),
        [states.phone ? SMALL_COVER : PAGES[0].src, ...PAGES.slice(1).map((page) => page.src)]);
      // The frame ratio comes from the size the cover had before it was made smaller.
      assert.deepEqual([opened.pages[0].width, opened.pages[0].height], [3000, 4001]);
      assert.equal(opened.pages[0].optimised === true, Boolean(states.phone));
      assert.equal(save(opened.pages, { title: opened.title, states: opened.states }), saved);
    });
  }
});

test('links and contents come back in the page records\' own form and follow the pages they lead to', () => {
  const states = { ...initialStates(), 'pdf-extras': true };
  const opened = open(save(PAGES, { title: 'Field Guide', states }));
  const [, first, second] = opened.pages;
  assert.deepEqual(first.source, { doc: 'book1', index: 1 });
  // The runs as the book wrote them: the spaces it put between words are part of the words.
  assert.deepEqual(first.extras.text, [
    { str: 'Field ', x: 0.1, y: 0.05, w: 0.08, h: 0.02 },
    { str: 'guide ', x: 0.19, y: 0.05, w: 0.08, h: 0.02 },
    { str: '<b>&amp;\u0001\t"x" ', x: 0.1235, y: 0.5, w: 0.1235, h: 0.0123 },
    { str: 'Next line', x: 0.1, y: 0.6, w: 0.2, h: 0.02 },
  ]);
  assert.deepEqual(first.extras.links, [
    { x: 0.1, y: 0.1235, w: 0.3, h: 0.05, href: 'https://example.com/a?b=1&c=2' },
    { x: 0.5, y: 0.9, w: 0.25, h: 0.04, target: { doc: 'book1', index: 2 } },
  ]);
  assert.deepEqual(first.extras.outline, [{ title: 'Intro', depth: 0, order: 0 }]);
  assert.deepEqual(second.extras.outline, [{ title: 'Part <2> & "more"', depth: 1, order: 1 }]);
  // Moved to the cover, the linked page is still the one the link leads to.
  const moved = [second, opened.pages[0], first, opened.pages[3]];
  const html = save(moved, { title: 'Field Guide', states });
  assert.match(html, /href="#page=cover" draggable="false" aria-label="Go to cover"/);
  assert.equal(open(html).pages[0].extras.outline[0].title, 'Part <2> & "more"');
});

test('titles come back as typed; an empty one stays empty and the book still says Flipbook', () => {
  for (const title of ['', 'Flipbook', '<Atlas> & "Maps" \'1\'', 'Été 2024 </title><script>']) {
    const saved = save(PAGES, { title, states: initialStates() });
    const opened = open(saved);
    assert.equal(opened.title, title.trim());
    assert.equal(save(opened.pages, { title: opened.title, states: opened.states }), saved);
  }
  assert.match(save(PAGES, { title: '  ', states: initialStates() }), /<title>Flipbook<\/title>/);
});

test('a name that would end the record or open a comment reads back exactly and adds no script', () => {
  const names = ['</script><script>window.__pwned=1</script>', '<!--', 'a\u0000b\r\n"c"', '\u2028'];
  const pages = names.map((name, i) => ({ ...PAGES[3], id: i + 1, name }));
  const saved = save(pages, { title: 'x', states: initialStates() });
  assert.deepEqual(open(saved).pages.map((page) => page.name), names);
  assert.equal(saved.match(/<script/g).length, 3, 'the record, the engine and the reader');
  assert.equal(parsedRoot(saved).children[0].children.filter((el) => el.localName === 'script').length, 1);
});

test('a book made before books kept a record opens with names from its file and the options it shows', () => {
  const states = { ...initialStates(), sound: true, 'pdf-extras': true, 'powered-by': false };
  const options = bookOptions({ pages: PAGES, sources: PAGES.map((page) => page.src), title: 'Old', states });
  const opened = open(buildBookDocument({ ...options, record: null }), 'Old Book.HTML');
  assert.deepEqual(opened.pages.map((page) => page.name), ['Old Book p1', 'Old Book p2', 'Old Book p3', 'Old Book p4']);
  assert.deepEqual(opened.states, states);
});

test('files that are no Vellumo book, or a damaged one, are refused with the reason', () => {
  const saved = save(PAGES, { title: 'Field Guide', states: initialStates() });
  const foreign = [
    '',
    '<!DOCTYPE html><title>Home</title><p>Hello</p>',
    '<div id="book"><div class="page"><img class="page__art" src="' + png(1) + '"></div></div>',
    'PNG, JPG or PDF? Just text.',
  ];
  for (const html of foreign) assert.throws(() => open(html), NotABook, JSON.stringify(html.slice(0, 30)));
  const damaged = [
    // Cut off in the middle of the third page's picture.
    [saved.slice(0, saved.indexOf(PAGES[2].src) + 10), /should have 4 pages but has 3/],
    [saved.replace(PAGES[1].src, 'data:text/plain;base64,AAAA'), /page 2 of 4 has no whole picture/],
    [saved.replace(/("pages":\[)/, '$1}'), /record of the pages cannot be read/],
    [saved.replace(/<div class="page[^\n]*\n?/g, ''), /it has no pages/],
  ];
  for (const [html, reason] of damaged) {
    assert.throws(() => open(html), (error) => error instanceof DamagedBook && reason.test(error.reason));
  }
  assert.equal(new NotABook().reason, 'is not a book made with Vellumo');
});
