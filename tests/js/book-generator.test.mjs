// The book document's markup is what the reader relies on, so these tests
// read the generator's output with a real HTML parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { parse } from 'parse5';
import { buildBookDocument, bookCsp } from '../../web/book/generator.js';
import {
  ENGINE_SOURCE, ENGINE_STYLESHEET, READER_PARTS, READER_STYLESHEET, SOUND_SCRIPT, SOUND_CLIP_BASE64,
  SYMBOL_DATA_URL,
} from '../../web/book/generated/texts.js';
import { breakScriptEndTags, breakStyleEndTags } from '../../web/book/escape.js';
import { readerScript } from '../../web/book/scripts.js';

const READER_SCRIPT = readerScript(READER_PARTS, {});
const sha256 = (text) => 'sha256-' + createHash('sha256').update(text, 'utf8').digest('base64');

const png = (n) => `data:image/png;base64,iVBORw0KGgo${'A'.repeat(n)}=`;
const pagesOf = (count) => Array.from({ length: count }, (_, i) => png(i + 1));
const book = (options = {}) => buildBookDocument({ title: 'Atlas', pages: pagesOf(3), ratio: 0.75, ...options });

// parse5 tree helpers: element children only, attributes as a plain list.
const kids = (node) => node.childNodes.filter((n) => n.tagName);
const attrs = (node) => node.attrs.map((a) => [a.name, a.value]);
const attr = (node, name) => node.attrs.find((a) => a.name === name)?.value;
const text = (node) => node.childNodes.map((n) => n.value ?? '').join('');
function all(node, pred, out = []) {
  for (const child of node.childNodes ?? []) {
    if (pred(child)) out.push(child);
    all(child.content ?? child, pred, out);
  }
  return out;
}
function parts(doc) {
  const tree = parse(doc);
  const html = kids(tree)[0];
  const [head, body] = kids(html);
  const byId = (id) => all(tree, (n) => n.attrs && attr(n, 'id') === id)[0];
  return { tree, html, head, body, byId };
}
const describe = (node) => node.tagName + (attr(node, 'class') ? '.' + attr(node, 'class') : '');

test('the document has its fixed elements, in order, for every sound and credit setting', () => {
  for (const sound of [false, true]) {
    for (const poweredBy of [false, true]) {
      const doc = book({ sound, poweredBy });
      const { tree, html, head, body } = parts(doc);
      assert.equal(tree.childNodes[0].nodeName, '#documentType');
      assert.deepEqual(attrs(html), [['lang', 'en']]);
      assert.deepEqual(kids(head).map((n) => [n.tagName, attrs(n)]), [
        ['meta', [['charset', 'utf-8']]],
        ['meta', [['name', 'viewport'], ['content', 'width=device-width, initial-scale=1, viewport-fit=cover']]],
        ['meta', [['http-equiv', 'Content-Security-Policy'], ['content', bookCsp({ sound })]]],
        ['title', []],
        ['link', [['rel', 'icon'], ['href', 'data:,']]],
        ['style', []],
      ]);
      const bodyNodes = body.childNodes.filter((n) => n.nodeName !== '#text').map((n) => n.tagName ?? n.nodeName);
      assert.deepEqual(bodyNodes, ['div', 'main', 'nav', '#comment', 'script', ...(sound ? ['script'] : []), 'script']);

      const [loader, stage, nav] = kids(body);
      assert.deepEqual(attrs(loader), [['class', 'loader'], ['role', 'status'], ['aria-label', 'Loading Atlas']]);
      assert.deepEqual(kids(loader).map(describe),
        ['p.loader__title', 'div.loader__track', ...(poweredBy ? ['p.loader__brand'] : [])]);
      assert.deepEqual(kids(kids(loader)[1]).map(attrs), [[['id', 'loader-fill'], ['class', 'loader__fill']]]);

      assert.deepEqual(attrs(stage), [['class', 'stage']]);
      const zoom = kids(stage)[0];
      assert.deepEqual(attrs(zoom), [['id', 'zoom'], ['class', 'zoom']]);
      assert.deepEqual(kids(zoom).map(attrs),
        [[['id', 'book'], ['class', 'book'], ['data-ratio', '0.750000'], ['aria-label', 'Atlas']]]);

      assert.deepEqual(attrs(nav), [['class', 'controls']]);
      assert.deepEqual(kids(nav).map((n) => [n.tagName, attrs(n), text(n)]), [
        ['button', [['id', 'prev'], ['type', 'button'], ['aria-label', 'Previous page']], '\u2039'],
        ['span', [['id', 'indicator'], ['class', 'indicator'], ['aria-live', 'polite']], ''],
        ['button', [['id', 'next'], ['type', 'button'], ['aria-label', 'Next page']], '\u203a'],
        ...(sound ? [['button', [['id', 'mute'], ['class', 'mute'], ['type', 'button'], ['aria-pressed', 'false'],
          ['aria-label', 'Turn page sound off']], '\u{1F50A}']] : []),
      ]);

      const scripts = all(tree, (n) => n.tagName === 'script');
      assert.equal(scripts.length, sound ? 3 : 2);
      assert.equal(all(tree, (n) => n.tagName === 'style').length, 1);
      assert.equal(doc.includes('FLIP_SOUND_B64'), sound);
      assert.equal(doc.includes('Powered by'), poweredBy);
    }
  }
});

// The hashes of the document's own scripts, as its policy must list them.
function policyHashes(doc) {
  return all(parse(doc), (n) => n.tagName === 'script').map((n) => `'${sha256(text(n))}'`).join(' ');
}

test('the policy lets exactly the book\'s own scripts run, by their hashes, and no other inline script', () => {
  for (const sound of [false, true]) {
    const doc = book({ sound });
    const policy = attr(all(parse(doc), (n) => n.tagName === 'meta' && attr(n, 'http-equiv'))[0], 'content');
    const scriptSrc = policy.split('; ').find((directive) => directive.startsWith('script-src '));
    assert.equal(scriptSrc, `script-src ${policyHashes(doc)}`);
    assert.equal(scriptSrc.split(' ').length, sound ? 4 : 3);
    assert.doesNotMatch(scriptSrc, /unsafe/);
  }
});

test('the markup around the inlined texts is written line for line', () => {
  const doc = buildBookDocument({ title: 'Atlas', pages: ['data:image/png;base64,AA', 'data:image/jpeg;base64,BB'],
    ratio: 0.5, sound: true, poweredBy: true });
  const head = doc.slice(0, doc.indexOf('<style>\n') + 8);
  assert.equal(head, [
    '<!DOCTYPE html>',
    '<html lang="en">',
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">',
    `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; media-src data:; style-src 'unsafe-inline'; script-src ${policyHashes(doc)}">`,
    '<title>Atlas</title>',
    '<link rel="icon" href="data:,">',
    '<style>',
    '',
  ].join('\n'));
  const middle = doc.slice(doc.indexOf('</style>'), doc.indexOf('<!--'));
  assert.equal(middle, [
    '</style>',
    '</head>',
    '<body>',
    '<div class="loader" role="status" aria-label="Loading Atlas">',
    '<p class="loader__title">Atlas</p>',
    '<div class="loader__track">',
    '<div id="loader-fill" class="loader__fill"></div>',
    '</div>',
    `<p class="loader__brand"><img src="${SYMBOL_DATA_URL}" alt="">Powered by <b>Vellumo</b></p>`,
    '</div>',
    '<main class="stage">',
    '<div id="zoom" class="zoom">',
    '<div id="book" class="book" data-ratio="0.500000" aria-label="Atlas">',
    '<div class="page page--cover" data-density="hard"><img class="page__art" draggable="false" alt="Cover" src="data:image/png;base64,AA"></div>',
    '<div class="page"><img class="page__art" draggable="false" alt="Page 1" src="data:image/jpeg;base64,BB"></div>',
    '</div>',
    '</div>',
    '</main>',
    '<nav class="controls">',
    '<button id="prev" type="button" aria-label="Previous page">&#8249;</button>',
    '<span id="indicator" class="indicator" aria-live="polite"></span>',
    '<button id="next" type="button" aria-label="Next page">&#8250;</button>',
    '<button id="mute" class="mute" type="button" aria-pressed="false" aria-label="Turn page sound off">&#128266;</button>',
    '</nav>',
    '',
  ].join('\n'));
  assert.ok(doc.endsWith('\n</script>\n</body>\n</html>\n'));
});

test('pages get boards and alt texts by the back-cover rule', () => {
  const cases = [
    [1, ['Cover'], [0]],
    [2, ['Cover', 'Page 1'], [0]],
    [3, ['Cover', 'Page 1', 'Page 2'], [0]],
    [4, ['Cover', 'Page 1', 'Page 2', 'Back cover'], [0, 3]],
    [5, ['Cover', 'Page 1', 'Page 2', 'Page 3', 'Page 4'], [0]],
    [6, ['Cover', 'Page 1', 'Page 2', 'Page 3', 'Page 4', 'Back cover'], [0, 5]],
  ];
  for (const [count, alts, boards] of cases) {
    const pages = pagesOf(count);
    const { byId } = parts(book({ pages }));
    const items = kids(byId('book'));
    assert.equal(items.length, count, `${count} pages`);
    items.forEach((page, i) => {
      const board = boards.includes(i);
      assert.deepEqual(attrs(page), board
        ? [['class', 'page page--cover'], ['data-density', 'hard']]
        : [['class', 'page']], `${count} pages, page ${i}`);
      assert.deepEqual(kids(page).map(attrs),
        [[['class', 'page__art'], ['draggable', 'false'], ['alt', alts[i]], ['src', pages[i]]]]);
    });
  }
});

test('an empty book is still a complete document with an empty line for its pages', () => {
  const doc = buildBookDocument({ title: '', pages: [], ratio: 1 });
  assert.ok(doc.includes('aria-label="Flipbook">\n\n</div>\n'));
  const { byId } = parts(doc);
  assert.equal(kids(byId('book')).length, 0);
  assert.equal(attr(byId('book'), 'data-ratio'), '1.000000');
});

test('the title is escaped once and shown identically in all four places', () => {
  const cases = [
    ['', 'Flipbook', 'Flipbook'],
    [`Tom & "Jerry's" <Tales>`, `Tom & "Jerry's" <Tales>`, 'Tom &amp; &quot;Jerry&#39;s&quot; &lt;Tales&gt;'],
    ['&amp;', '&amp;', '&amp;amp;'],
    ['Über – Ärger', 'Über – Ärger', 'Über – Ärger'],
  ];
  for (const [title, shown, written] of cases) {
    const doc = book({ title });
    const { head, byId, tree } = parts(doc);
    const loader = all(tree, (n) => n.attrs && attr(n, 'class') === 'loader')[0];
    assert.equal(text(kids(head).find((n) => n.tagName === 'title')), shown);
    assert.equal(text(kids(loader)[0]), shown);
    assert.equal(attr(loader, 'aria-label'), 'Loading ' + shown);
    assert.equal(attr(byId('book'), 'aria-label'), shown);
    const markup = doc.slice(0, doc.indexOf('<!--'));
    assert.equal(markup.split(written).length - 1, 4, `"${title}" written as ${written} four times`);
  }
});

test('the ratio is written with exactly six decimals', () => {
  for (const [ratio, written] of [[0.75, '0.750000'], [1, '1.000000'], [0.7071067, '0.707107'],
    [1.4142136, '1.414214'], [2 / 3, '0.666667'], [0.0000004, '0.000000']]) {
    assert.equal(attr(parts(book({ ratio })).byId('book'), 'data-ratio'), written, String(ratio));
  }
});

test('end tags inside inlined text are broken in any letter case, keeping the case', () => {
  const cases = [
    [breakScriptEndTags, 'a</script>b', 'a<\\/script>b'],
    [breakScriptEndTags, '</SCRIPT></Script></sCrIpT ', '<\\/SCRIPT><\\/Script><\\/sCrIpT '],
    [breakScriptEndTags, "'</scripts' + '</style>' + '< /script' + '<\\/script'", "'<\\/scripts' + '</style>' + '< /script' + '<\\/script'"],
    [breakScriptEndTags, '</scrip></', '</scrip></'],
    [breakStyleEndTags, 'x</style>y</STYLE>z</StYlE', 'x<\\/style>y<\\/STYLE>z<\\/StYlE'],
    [breakStyleEndTags, '</script></styl', '</script></styl'],
    [breakStyleEndTags, '', ''],
  ];
  for (const [breakTags, input, output] of cases) assert.equal(breakTags(input), output, input);
});

test('the inlined texts are the real ones, broken, each in its element', () => {
  const { tree, head } = parts(book({ sound: true }));
  const style = kids(head).find((n) => n.tagName === 'style');
  assert.equal(text(style), '\n' + breakStyleEndTags(ENGINE_STYLESHEET) + '\n' + breakStyleEndTags(READER_STYLESHEET) + '\n');
  const [engine, sound, reader] = all(tree, (n) => n.tagName === 'script').map(text);
  assert.equal(engine, '\n' + breakScriptEndTags(ENGINE_SOURCE) + '\n');
  assert.equal(sound, '\n' + breakScriptEndTags(`window.FLIP_SOUND_B64 = '${SOUND_CLIP_BASE64}';\n${SOUND_SCRIPT}`) + '\n');
  assert.equal(reader, '\n' + breakScriptEndTags(READER_SCRIPT) + '\n');
  // No inlined text may still hold an end tag of its element.
  for (const inlined of [engine, sound, reader]) assert.doesNotMatch(inlined, /<\/script/i);
  assert.doesNotMatch(text(style), /<\/style/i);
  assert.ok(ENGINE_SOURCE.includes('PageFlip') && ENGINE_STYLESHEET.includes('.stf__parent'));
});

test('the sound block starts with the clip as one line of 31,744 base64 characters', () => {
  const { tree } = parts(book({ sound: true }));
  const firstLine = text(all(tree, (n) => n.tagName === 'script')[1]).split('\n')[1];
  const match = /^window\.FLIP_SOUND_B64 = '([A-Za-z0-9+/=]*)';$/.exec(firstLine);
  assert.ok(match, firstLine.slice(0, 60));
  assert.equal(match[1].length, 31744);
});

test('the engine notice is one comment holding the trimmed licence and no double hyphen', () => {
  const { tree } = parts(book());
  const comments = all(tree, (n) => n.nodeName === '#comment');
  assert.equal(comments.length, 1);
  const lines = comments[0].data.split('\n');
  assert.deepEqual(lines.slice(0, 4), ['', 'StPageFlip 2.0.7, the page-turn engine in this flipbook.', '', 'MIT License']);
  assert.equal(lines.at(-1), '');
  assert.match(lines.at(-2), /\S$/);
  assert.ok(!comments[0].data.includes('--'));
});

test('the same options always give the same text', () => {
  const options = { title: 'Same', pages: pagesOf(5), ratio: 0.7, sound: true, poweredBy: false };
  assert.equal(buildBookDocument(options), buildBookDocument({ ...options, pages: [...options.pages] }));
});

test('sound defaults to off and the credit to on', () => {
  const doc = buildBookDocument({ title: 'Atlas', pages: pagesOf(1), ratio: 1 });
  assert.ok(!doc.includes('id="mute"') && !doc.includes('FLIP_SOUND_B64'));
  assert.ok(doc.includes('class="loader__brand"'));
});

test('a right-to-left book is the plain one with its controls marked, its direction\'s style and reader, and their hash', () => {
  const plain = book({ sound: true });
  assert.equal(book({ sound: true, rightToLeft: false }), plain, 'off is the plain book, byte for byte');
  const rtl = book({ sound: true, rightToLeft: true });
  const direction = READER_PARTS.find((part) => part.option === 'rightToLeft');
  const rtlReader = readerScript(READER_PARTS, { rightToLeft: true });
  assert.match(rtlReader, /^ {2}RIGHT_TO_LEFT = true;$/m);
  const expected = plain
    .replace(policyHashes(plain), () => policyHashes(rtl))
    .replace('</style>', () => breakStyleEndTags(direction.style) + '</style>')
    .replace('<nav class="controls">', () => '<nav class="controls" dir="rtl">')
    .replace(breakScriptEndTags(READER_SCRIPT), () => breakScriptEndTags(rtlReader));
  assert.equal(rtl, expected);
  assert.notEqual(policyHashes(rtl), policyHashes(plain));
});
