// From page records to the book: internal links and contents entries find
// their pages wherever the pages now stand, and lose them when they are gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bookExtras, keptExtras } from '../../web/editor/pdf-extras.js';

const box = { x: 0.1, y: 0.2, w: 0.3, h: 0.04 };
const run = (str) => ({ str, x: 0.1, y: 0.1, w: 0.5, h: 0.02 });

/**
 * Page `index` of PDF `doc` as the importer keeps it: `links` as the worker
 * gives them (`{ index }` inside the PDF or `{ href }`), `outline` as
 * `[title, depth, order]`.
 */
function pdfPage(doc, index, { text = [], links = [], outline = [] } = {}) {
  return {
    id: doc * 100 + index,
    source: { doc, index },
    extras: keptExtras(
      { text: text.map(run), links: links.map((link) => ({ ...box, ...link })) },
      doc,
      outline.map(([title, depth, order]) => ({ title, depth, order, index })),
    ),
  };
}
const imagePage = (id) => ({ id, name: `${id}.png` });
const linksOf = (extras) => extras.pages.map((page) => page?.links.map((link) => link.page ?? link.href) ?? null);

test('internal links lead to where their pages stand now, across two PDFs and images', () => {
  const a = [
    pdfPage(1, 0, { links: [{ index: 2 }] }),
    pdfPage(1, 1),
    pdfPage(1, 2, { links: [{ index: 0 }, { index: 1 }] }),
  ];
  const b = [pdfPage(2, 0, { links: [{ index: 1 }] }), pdfPage(2, 1, { text: ['B two'] })];
  for (const [what, pages, expected] of [
    ['as imported', [...a, ...b], [[2], null, [0, 1], [4], []]],
    ['the second PDF first, an image between', [...b, imagePage(7), ...a], [[1], [], null, [5], null, [3, 4]]],
    ['a link target deleted', [a[0], a[2], ...b], [[1], [0], [3], []]],
    // A page left with neither links nor text carries nothing.
    ['every target deleted', [a[0], b[0]], [null, null]],
  ]) assert.deepEqual(linksOf(bookExtras(pages)), expected, what);
});

test('the same page number in another PDF is not the target', () => {
  // PDF 2 has a page 3 too, but the link is PDF 1's.
  const pages = [pdfPage(1, 0, { links: [{ index: 2 }] }), pdfPage(2, 1), pdfPage(2, 2)];
  assert.deepEqual(linksOf(bookExtras(pages)), [null, null, null]);
});

test('web links keep only http, https and mailto, also from a page record made elsewhere', () => {
  const page = pdfPage(1, 0, { links: [{ href: 'https://example.com/' }, { href: 'mailto:a@example.com' }] });
  page.extras.links.push({ ...box, href: 'javascript:alert(1)' }, { ...box, href: 'file:///etc/passwd' }, { ...box });
  assert.deepEqual(bookExtras([page]).pages[0].links, [
    { ...box, href: 'https://example.com/' },
    { ...box, href: 'mailto:a@example.com' },
  ]);
});

test('the contents of several PDFs are one list, each PDF in its outline\'s order, with depths that nest', () => {
  const a = [
    pdfPage(1, 0, { outline: [['A intro', 0, 0]] }),
    pdfPage(1, 1, { outline: [['A part 2', 0, 3], ['A chapter', 0, 1], ['A section', 1, 2]] }),
  ];
  const b = [pdfPage(2, 0, { outline: [['B start', 0, 0]] }), pdfPage(2, 1, { outline: [['B deep', 2, 1]] })];
  const contents = (pages) => bookExtras(pages).contents.map(({ title, depth, page }) => `${page}:${depth}:${title}`);

  assert.deepEqual(contents([...b, imagePage(9), ...a]), [
    // An entry deeper than one below the entry above it moves up.
    '0:0:B start', '1:1:B deep', '3:0:A intro', '4:0:A chapter', '4:1:A section', '4:0:A part 2',
  ]);
  // A deleted page takes its entries with it; a child whose parent went sits at the top.
  assert.deepEqual(contents([b[1], a[0]]), ['0:0:B deep', '1:0:A intro']);
  assert.deepEqual(contents([imagePage(1)]), []);
});

test('an outline that is not in page order keeps its own order and nesting', () => {
  // Part I holds a late note about page 3; Part II starts on page 2.
  const pages = [
    pdfPage(1, 0),
    pdfPage(1, 1, { outline: [['Part I', 0, 0]] }),
    pdfPage(1, 2, { outline: [['Part II', 0, 2], ['Chapter', 1, 3]] }),
    pdfPage(1, 3, { outline: [['Late note', 1, 1]] }),
  ];
  const contents = (list) => bookExtras(list).contents.map(({ title, depth, page }) => `${page}:${depth}:${title}`);
  assert.deepEqual(contents(pages), ['1:0:Part I', '3:1:Late note', '2:0:Part II', '2:1:Chapter']);
  // Reordered pages keep the outline's order; the PDF whose page comes first leads.
  assert.deepEqual(contents([pages[3], pdfPage(2, 0, { outline: [['Other', 0, 0]] }), pages[2], pages[1]]),
    ['3:0:Part I', '0:1:Late note', '2:0:Part II', '2:1:Chapter', '1:0:Other']);
  // A page that stands twice leads its entries to its first place.
  assert.deepEqual(contents([pages[1], pages[1]]), ['0:0:Part I']);
});

test('text stays with its page; pages with nothing to carry are null', () => {
  const pages = [imagePage(1), pdfPage(1, 0, { text: ['Hello', '</script>'] }), pdfPage(1, 1), pdfPage(1, 2, { outline: [['Only', 0, 0]] })];
  const extras = bookExtras(pages);
  assert.deepEqual(extras.pages.map((page) => page?.text.map((r) => r.str) ?? null), [null, ['Hello', '</script>'], null, null]);
  // A PDF page with nothing at all keeps no extras record.
  assert.equal(pages[2].extras, null);
  assert.deepEqual(extras.contents, [{ title: 'Only', depth: 0, page: 3 }]);
});
