// The extra markup a book gets from its PDFs: text, links and contents are
// untrusted, so these tests read the output back with a real HTML parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from 'parse5';
import { buildBookDocument } from '../../web/book/generator.js';
import { webAddress } from '../../web/book/extras.js';
import { all, attr, byClass, pagesOf, textOf } from './lib/html-tree.mjs';

const book = (extras, count = 8, options = {}) =>
  buildBookDocument({ title: 'Atlas', pages: pagesOf(count), ratio: 0.75, extras, ...options });
const onPage = (index, extra, count = 8) => ({ pages: pagesOf(count).map((_, i) => (i === index ? extra : null)), contents: [] });

const tree = (doc) => parse(doc);
const pageNodes = (root) => byClass(root, 'page');
const links = (root) => byClass(root, 'page__link');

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
  const runs = all(byClass(root, 'page__text')[0], (n) => n.tagName === 'span');
  // Runs that are separate words end in one space for copying and finding.
  assert.deepEqual(runs.map((n) => textOf(n).replace(/ $/, '')), hostile);
  assert.equal(textOf(byClass(root, 'contents__title')[0]), hostile[1]);
  assert.equal(all(root, (n) => n.tagName === 'script').length, 2);
  assert.equal(all(root, (n) => n.tagName === 'style').length, 1);
  assert.equal(all(root, (n) => n.tagName === 'b').length, 1, 'only the credit\'s own <b>');
  assert.equal(all(root, (n) => n.tagName === 'img').length, 8 + 1, 'the pages and the credit\'s symbol');
  assert.deepEqual(all(root, (n) => n.attrs?.some((a) => /^on/i.test(a.name))), []);
  assert.ok(!doc.includes('\u0000'));
});

test('a NUL cannot be written and is left out; every other character survives', () => {
  const root = tree(book(onPage(1, { text: [{ str: 'a\u0000b\u0001c', x: 0, y: 0, w: 1, h: 0.1 }], links: [] })));
  assert.equal(textOf(byClass(root, 'page__text')[0]), 'ab\u0001c');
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
  assert.equal(attr(link, 'aria-label'), href);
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
  assert.deepEqual(entries.map((n) => [textOf(byClass(n, 'contents__title')[0]), textOf(byClass(n, 'contents__page')[0]),
    attr(n, 'style') ?? '']), [
    ['Part one', '1', ''],
    ['A chapter', '2', 'padding-left:30px'],
    ['Deeper', '3', 'padding-left:110px'],
    ['Back matter', 'Back cover', ''],
  ]);
});

test('a page with text hides its picture from assistive technology and labels its text instead', () => {
  const extras = onPage(3, { text: [{ str: 'Words', x: 0, y: 0, w: 0.3, h: 0.05 }], links: [] });
  extras.pages[4] = { text: [], links: [{ x: 0, y: 0, w: 0.5, h: 0.5, page: 1 }] };
  const root = tree(book(extras));
  const [withText, withLinks] = [pageNodes(root)[3], pageNodes(root)[4]];
  const img = (page) => all(page, (n) => n.tagName === 'img')[0];
  assert.equal(attr(img(withText), 'alt'), 'Page 3');
  assert.equal(attr(img(withText), 'aria-hidden'), 'true');
  assert.equal(attr(byClass(withText, 'page__text')[0], 'aria-label'), 'Page 3');
  assert.equal(attr(img(withLinks), 'aria-hidden'), undefined, 'no text: the picture is still the page');
  assert.equal(attr(links(withLinks)[0], 'aria-label'), 'Go to page 1');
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
  const runs = all(byClass(tree(book(onPage(1, { text, links: [] }))), 'page__text')[0], (n) => n.tagName === 'span');
  assert.deepEqual(runs.map(textOf), ['Zan', 'zibar ', 'is ', 'an ', 'island ', 'Next ', 'line.']);
  assert.deepEqual(runs.map((n) => [attr(n, 'style'), attr(n, 'data-w')])[1],
    ['left:13%;top:10%;font-size:0.02em', '0.05']);
});

test('text and links add little to a book: about their own length and a short tag each', () => {
  const words = Array.from({ length: 400 }, (_, i) => ({ str: `word${i}`, x: (i % 20) / 20, y: Math.floor(i / 20) / 20, w: 0.04, h: 0.012 }));
  const hotspots = Array.from({ length: 20 }, (_, i) => ({ x: 0.1, y: i / 20, w: 0.3, h: 0.03, page: 2 }));
  const plain = book(null).length;
  const added = book(onPage(1, { text: words, links: hotspots })).length - plain;
  const textLength = words.reduce((sum, w) => sum + w.str.length, 0);
  assert.ok(added < textLength + words.length * 80 + hotspots.length * 160, `${added} bytes for 400 words and 20 links`);
});
