// The extra markup a book gets from its PDFs: text, links and contents are
// untrusted, so these tests read the output back with a real HTML parser
// (and the text, which travels as data, with a JSON parser).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from 'parse5';
import { buildBookDocument } from '../../web/book/generator.js';
import { linkLabel, webAddress } from '../../web/book/extras.js';
import { all, attr, byClass, pagesOf, textOf } from './lib/html-tree.mjs';

const book = (extras, count = 8, options = {}) =>
  buildBookDocument({ title: 'Atlas', pages: pagesOf(count), ratio: 0.75, extras, ...options });
const onPage = (index, extra, count = 8) => ({ pages: pagesOf(count).map((_, i) => (i === index ? extra : null)), contents: [] });

const tree = (doc) => parse(doc);
const pageNodes = (root) => byClass(root, 'page');
const links = (root) => byClass(root, 'page__link');
// The scripts a browser runs: a data block is never one of them.
const scripts = (root) => all(root, (n) => n.tagName === 'script' && attr(n, 'type') === undefined);
// The book's text data, one list of runs (or null) a page.
function textData(root) {
  const [block] = all(root, (n) => n.tagName === 'script' && attr(n, 'id') === 'book-text');
  return block ? JSON.parse(textOf(block)) : null;
}
const runTexts = (root, page) => textData(root)[page].map((run) => run[4]);

test('a book without extras, or with extras that carry nothing, is the plain document', () => {
  const plain = book(undefined);
  for (const extras of [null, { pages: [], contents: [] }, { pages: pagesOf(8).map(() => ({ text: [], links: [] })) }]) {
    assert.equal(book(extras), plain);
  }
  for (const sound of [false, true]) {
    assert.equal(book(null, 3, { sound }), buildBookDocument({ title: 'Atlas', pages: pagesOf(3), ratio: 0.75, sound }));
  }
});

test('hostile text reads back exactly and adds no element, attribute or script', () => {
  const hostile = [
    '</script><script>window.__pwned=1</script>',
    '<img src=x onerror="window.__pwned=1">',
    `"double" and 'single' & <b>`,
    'bell\u0007 return\r tab\t del\u007f',
    '</style><style>*{display:none}</style>',
    '<!-- comment --> ]]> &amp;',
  ];
  const text = hostile.map((str, i) => ({ str, x: 0.1, y: 0.1 * i, w: 0.5, h: 0.05 }));
  const doc = book({ ...onPage(2, { text, links: [] }), contents: [{ title: hostile[1], depth: 0, page: 2 }] });
  const root = tree(doc);
  // Runs that are separate words end in one space for copying and finding.
  assert.deepEqual(runTexts(root, 2).map((str) => str.replace(/ $/, '')), hostile);
  assert.equal(textOf(byClass(root, 'contents__title')[0]), hostile[1]);
  assert.equal(scripts(root).length, 2);
  const [block] = all(root, (n) => attr(n, 'id') === 'book-text');
  assert.equal(attr(block, 'type'), 'application/json');
  assert.ok(!textOf(block).includes('<'), 'no end tag or comment can close the data block');
  assert.equal(all(root, (n) => n.tagName === 'style').length, 1);
  assert.equal(all(root, (n) => n.tagName === 'b').length, 1, 'only the credit\'s own <b>');
  assert.equal(all(root, (n) => n.tagName === 'img').length, 8 + 1, 'the pages and the credit\'s symbol');
  assert.deepEqual(all(root, (n) => n.attrs?.some((a) => /^on/i.test(a.name))), []);
  assert.ok(!doc.includes('\u0000'));
});

test('a NUL cannot be written and is left out; every other character survives', () => {
  const root = tree(book(onPage(1, { text: [{ str: 'a\u0000b\u0001c', x: 0, y: 0, w: 1, h: 0.1 }], links: [] })));
  assert.deepEqual(runTexts(root, 1), ['ab\u0001c']);
});

test('web links keep only http, https and mailto, normalised and attribute-escaped', () => {
  const cases = [
    ['https://example.com/vellumo-link', 'https://example.com/vellumo-link'],
    ['http://example.com/a?b=1&c=2', 'http://example.com/a?b=1&c=2'],
    ['mailto:someone@example.com', 'mailto:someone@example.com'],
    ['HTTPS://Example.COM/x y', 'https://example.com/x%20y'],
    ['https://example.com/"><script>window.__pwned=1</script>', 'https://example.com/%22%3E%3Cscript%3Ewindow.__pwned=1%3C/script%3E'],
    ['javascript:window.__pwned=1', null],
    ['  JavaScript:window.__pwned=1', null],
    ['java\tscript:window.__pwned=1', null],
    ['data:text/html,<script>1</script>', null],
    ['file:///etc/passwd', null],
    ['vbscript:msgbox', null],
    ['/relative/path', null],
    ['', null],
    [42, null],
  ];
  for (const [href, written] of cases) {
    const root = tree(book(onPage(1, { text: [], links: [{ x: 0.1, y: 0.1, w: 0.2, h: 0.1, href }] })));
    const found = links(root);
    if (written === null) {
      assert.equal(found.length, 0, `${JSON.stringify(href)} is dropped`);
      continue;
    }
    assert.equal(found.length, 1, `${href} is written`);
    assert.equal(attr(found[0], 'href'), written);
    assert.equal(attr(found[0], 'target'), '_blank');
    assert.equal(attr(found[0], 'rel'), 'noopener noreferrer');
  }
});

test('a link address that keeps a quotation mark (mailto) comes out as text in every attribute', () => {
  // A mailto address is not percent-encoded by URL parsing: its quotation
  // marks reach the markup, and only escaping keeps them inside the value.
  const href = 'mailto:a" onfocus="window.__pwned=1" autofocus tabindex="0"@example.com';
  assert.equal(webAddress(href), href);
  const root = tree(book(onPage(1, { text: [], links: [{ x: 0.1, y: 0.1, w: 0.2, h: 0.1, href }] })));
  const [link] = links(root);
  assert.deepEqual(link.attrs.map((a) => a.name), ['class', 'href', 'draggable', 'target', 'rel', 'aria-label', 'style']);
  assert.equal(attr(link, 'href'), href);
  assert.equal(attr(link, 'aria-label'), linkLabel(href));
  assert.ok(attr(link, 'aria-label').startsWith('Email a" onfocus='));
  assert.deepEqual(all(root, (n) => n.attrs?.some((a) => /^on|^autofocus$/i.test(a.name))), []);
});

test('page links and contents entries name pages as the reader counts them', () => {
  // [page count, target index, address or null when it is no page of the book]
  const cases = [
    [8, 0, '#page=cover'], [8, 1, '#page=1'], [8, 6, '#page=6'], [8, 7, '#page=back'],
    [7, 6, '#page=6'], [2, 1, '#page=1'], [3, 2, '#page=2'], [4, 3, '#page=back'],
    [8, 8, null], [8, -1, null], [8, 1.5, null], [8, '3', null], [8, undefined, null],
  ];
  for (const [count, page, address] of cases) {
    const extras = onPage(0, { text: [], links: [{ x: 0, y: 0, w: 0.5, h: 0.5, page }] }, count);
    extras.contents = [{ title: 'Entry', depth: 0, page }];
    const root = tree(book(extras, count));
    const hrefs = [...links(root), ...byClass(root, 'contents__entry')].map((n) => attr(n, 'href'));
    assert.deepEqual(hrefs, address ? [address, address] : [], `page ${page} of ${count}`);
    assert.equal(byClass(root, 'contents-button').length, address ? 1 : 0);
  }
});

test('the contents button comes first in the controls, and the list in order with its depths', () => {
  const contents = [
    { title: 'Part one', depth: 0, page: 1 },
    { title: 'A chapter', depth: 1, page: 2 },
    { title: 'Deeper', depth: 9, page: 3 },
    { title: '   ', depth: 0, page: 4 },
    { title: 'Back matter', depth: 0, page: 7 },
  ];
  const root = tree(book({ pages: [], contents }));
  const nav = byClass(root, 'controls')[0];
  const buttons = all(nav, (n) => n.tagName === 'button').map((n) => attr(n, 'id'));
  assert.deepEqual(buttons, ['contents', 'prev', 'next']);
  const list = all(root, (n) => attr(n, 'id') === 'contents-list')[0];
  assert.equal(attr(list, 'hidden'), '');
  assert.equal(attr(list, 'role'), 'dialog');
  const entries = byClass(list, 'contents__entry');
  const items = byClass(list, 'contents__item');
  assert.deepEqual(entries.map((n, i) => [textOf(byClass(n, 'contents__title')[0]), textOf(byClass(n, 'contents__page')[0]),
    attr(n, 'style') ?? '', attr(items[i], 'aria-level')]), [
    ['Part one', '1', '', '1'],
    ['A chapter', '2', 'padding-left:30px', '2'],
    // Never more than one level below the entry before.
    ['Deeper', '3', 'padding-left:46px', '3'],
    ['Back matter', 'Back cover', '', '1'],
  ]);
  assert.deepEqual(items.map((n) => [attr(n, 'role'), n.parentNode.parentNode]), items.map(() => ['listitem', byClass(list, 'contents__list')[0]]));
  assert.equal(attr(byClass(list, 'contents__list')[0], 'role'), 'list');
});

test('a long contents list comes in chunks of 50, each entry saying where it stands in the list', () => {
  const contents = Array.from({ length: 120 }, (_, i) => ({ title: `Entry ${i}`, depth: i % 3, page: 1 + (i % 6) }));
  const chunks = byClass(tree(book({ pages: [], contents })), 'contents__chunk');
  assert.deepEqual(chunks.map((chunk) => byClass(chunk, 'contents__entry').length), [50, 50, 20]);
  assert.equal(textOf(byClass(chunks[2], 'contents__title')[0]), 'Entry 100');
  const [item] = byClass(chunks[2], 'contents__item');
  assert.deepEqual([attr(item, 'aria-posinset'), attr(item, 'aria-setsize')], ['101', '120']);
});

test('a page with text hides its picture from assistive technology and labels its text instead', () => {
  const extras = onPage(3, { text: [{ str: 'Words', x: 0, y: 0, w: 0.3, h: 0.05 }], links: [] });
  extras.pages[4] = { text: [], links: [{ x: 0, y: 0, w: 0.5, h: 0.5, page: 1 }] };
  const root = tree(book(extras));
  const [withText, withLinks] = [pageNodes(root)[3], pageNodes(root)[4]];
  const img = (page) => all(page, (n) => n.tagName === 'img')[0];
  assert.equal(attr(img(withText), 'alt'), 'Page 3');
  assert.equal(attr(img(withText), 'aria-hidden'), 'true');
  assert.deepEqual(textData(root).map((runs) => runs && runs.length), [null, null, null, 1, null, null, null, null]);
  assert.equal(attr(img(withLinks), 'aria-hidden'), undefined, 'no text: the picture is still the page');
  assert.equal(attr(links(withLinks)[0], 'aria-label'), 'Go to page 1');
});

test('a book with text carries the search and its reader\'s text tools; a book with only links or contents does not', () => {
  const withText = tree(book(onPage(3, { text: [{ str: 'Words', x: 0, y: 0, w: 0.3, h: 0.05 }], links: [] })));
  const linksOnly = tree(book({ ...onPage(3, { text: [{ str: '  ', x: 0, y: 0, w: 0.3, h: 0.05 }], links: [{ x: 0, y: 0, w: 0.5, h: 0.5, page: 1 }] }),
    contents: [{ title: 'Entry', depth: 0, page: 1 }] }));
  const buttons = (root) => all(byClass(root, 'controls')[0], (n) => n.tagName === 'button').map((n) => attr(n, 'id'));
  assert.deepEqual(buttons(withText), ['search', 'prev', 'next']);
  assert.deepEqual(buttons(linksOnly), ['contents', 'prev', 'next']);
  const ids = (root) => all(root, (n) => attr(n, 'id')?.startsWith('search')).map((n) => attr(n, 'id'));
  assert.deepEqual(ids(withText), ['search', 'search-panel', 'search-field', 'search-status', 'search-results']);
  assert.deepEqual(ids(linksOnly), []);
  assert.equal(textData(linksOnly), null);
  const reader = (root) => textOf(scripts(root).at(-1));
  assert.match(reader(withText), /function onSearchKey\(/);
  assert.match(reader(withText), /function wantTextLayer\(/);
  assert.doesNotMatch(reader(linksOnly), /function onSearchKey\(|function wantTextLayer\(/);
  // Asking for the text tools without text changes nothing.
  assert.equal(book(null, 8, { text: true }), book(null));
});

test('a page\'s links are one Tab stop, in a group named after the page', () => {
  const hotspots = [0, 1, 2].map((i) => ({ x: 0.1, y: i / 4, w: 0.3, h: 0.1, page: 2 }));
  const root = tree(book(onPage(5, { text: [], links: [...hotspots, { x: 0.5, y: 0.5, w: 0.2, h: 0.1, href: 'https://example.com/' }] })));
  const [group] = byClass(root, 'page__links');
  assert.deepEqual(['role', 'aria-orientation', 'aria-label'].map((name) => attr(group, name)), ['toolbar', 'vertical', 'Links on page 5']);
  assert.deepEqual(links(root).map((n) => attr(n, 'tabindex') ?? null), [null, '-1', '-1', '-1']);
});

test('a web link is labelled by its host and the start of its path, never by a whole long address', () => {
  const long = 'https://example.com/archive/' + 'x'.repeat(100_000) + '?q=1';
  for (const [href, label] of [
    ['https://example.com/', 'example.com'],
    ['https://example.com/vellumo-link', 'example.com/vellumo-link'],
    ['http://www.example.org:8080/a/b?c=d#frag', 'www.example.org:8080/a/b?c=d'],
    ['mailto:editor@example.com', 'Email editor@example.com'],
    [long, 'example.com/archive/' + 'x'.repeat(43) + '\u2026'],
    ['https://' + 'a'.repeat(80) + '.example/', 'a'.repeat(63) + '\u2026'],
  ]) assert.equal(linkLabel(webAddress(href)), label, href.slice(0, 60));
  const root = tree(book(onPage(1, { text: [], links: [{ x: 0, y: 0, w: 0.5, h: 0.5, href: long }] })));
  assert.equal(attr(links(root)[0], 'aria-label').length, 64);
  assert.equal(attr(links(root)[0], 'href'), long);
});

test('boxes are placed in percent of the picture, clamped to it, and boxes with no area are dropped', () => {
  const cases = [
    [{ x: 0.1, y: 0.2, w: 0.3, h: 0.4 }, 'left:10%;top:20%;width:30%;height:40%'],
    [{ x: 0.123456, y: 0, w: 0.5, h: 1 }, 'left:12.35%;top:0%;width:50%;height:100%'],
    [{ x: -0.5, y: 0.9, w: 1, h: 0.5 }, 'left:0%;top:90%;width:50%;height:10%'],
    [{ x: 0.2, y: 0.2, w: 0, h: 0.1 }, null],
    [{ x: 1.2, y: 0.2, w: 0.3, h: 0.1 }, null],
    [{ x: NaN, y: 0.2, w: 0.3, h: 0.1 }, null],
    [{ x: 0.1, y: 0.2, w: 0.3 }, null],
  ];
  for (const [box, style] of cases) {
    const found = links(tree(book(onPage(1, { text: [], links: [{ ...box, page: 2 }] }))));
    assert.deepEqual(found.map((n) => attr(n, 'style')), style ? [style] : [], JSON.stringify(box));
  }
});

test('runs get a space where the next one is another word, and blank runs only separate', () => {
  const line = (str, x, w, y = 0.1) => ({ str, x, y, w, h: 0.02 });
  const text = [
    line('Zan', 0.1, 0.03), line('zibar', 0.13, 0.05), // one word in two fonts
    line('is', 0.2, 0.02), // after a gap
    line('an', 0.23, 0.02), line(' ', 0.25, 0.005), line('island', 0.26, 0.06), // a blank run between
    line('Next', 0.1, 0.04, 0.14), // a new line
    line('line.', 0.15, 0.05, 0.14),
  ];
  const runs = textData(tree(book(onPage(1, { text, links: [] }))))[1];
  assert.deepEqual(runs.map((run) => run[4]), ['Zan', 'zibar ', 'is ', 'an ', 'island ', 'Next ', 'line.']);
  assert.deepEqual(runs[1], [0.13, 0.1, 0.05, 0.02, 'zibar ']);
});

test('text and links add little to a book: about their own length and a short tag each, and the text tools once', () => {
  const words = Array.from({ length: 400 }, (_, i) => ({ str: `word${i}`, x: (i % 20) / 20, y: Math.floor(i / 20) / 20, w: 0.04, h: 0.012 }));
  const hotspots = Array.from({ length: 20 }, (_, i) => ({ x: 0.1, y: i / 20, w: 0.3, h: 0.03, page: 2 }));
  const plain = book(null).length;
  const first = book(onPage(1, { text: words.slice(0, 1), links: hotspots.slice(0, 1) })).length;
  assert.ok(first - plain < 32_000, `${first - plain} bytes for the search, the text layer and one word and link`);
  const added = book(onPage(1, { text: words, links: hotspots })).length - first;
  const textLength = words.reduce((sum, w) => sum + w.str.length, 0);
  assert.ok(added < textLength + words.length * 30 + hotspots.length * 160, `${added} bytes for 399 more words and 19 links`);
});
