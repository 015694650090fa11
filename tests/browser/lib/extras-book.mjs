// A book with what PDFs carry (text, links, contents), made by the real
// generator from data: every place a link or a word sits is painted in the
// page's picture as a box of its own colour, so screenshots show whether
// the reader's layers lie over them at any zoom.
import { encodePng } from './png.mjs';

export const WEB_LINK = 'https://example.com/vellumo-link';
export const WORD = 'Zanzibar';
export const HOSTILE = [
  '</script><script>window.__pwned=1</script>',
  '<img src=x onerror="window.__pwned=1">',
  'Say "hi" & it\'s fine\u0007',
];
export const CONTENTS = [
  { title: 'Islands', depth: 0, page: 3 },
  { title: 'The spice coast', depth: 1, page: 4 },
  { title: '</script><b onmouseover="window.__pwned=1">Back</b>', depth: 0, page: 7 },
];

// Painted boxes, in fractions of the page picture.
export const BOXES = {
  internal: { x: 0.15, y: 0.2, w: 0.4, h: 0.08, rgb: [230, 0, 230] },
  web: { x: 0.15, y: 0.45, w: 0.55, h: 0.08, rgb: [0, 200, 230] },
  word: { x: 0.2, y: 0.3, w: 0.45, h: 0.06, rgb: [250, 220, 0] },
  wide: { x: 0.6, y: 0.6, w: 0.3, h: 0.2, rgb: [0, 200, 60] },
};

function pagePicture(width, height, boxes) {
  const inside = (x, y, b) => x >= b.x * width && x < (b.x + b.w) * width && y >= b.y * height && y < (b.y + b.h) * height;
  const png = encodePng(width, height, 3, (x, y) => {
    const box = boxes.find((b) => inside(x, y, b));
    return box ? box.rgb : [245, 243, 238];
  });
  return 'data:image/png;base64,' + png.toString('base64');
}

const run = (str, b) => ({ str, x: b.x, y: b.y, w: b.w, h: b.h });

/**
 * Eight pages at 3:4 (a back cover): page 1 links to page 3 and to the web
 * and holds the hostile strings, page 3 holds the word, page 4 is a
 * landscape picture, letterboxed, whose painted box links back to page 1.
 */
export function extrasBookOptions() {
  const plain = pagePicture(60, 80, []);
  const pages = [plain, pagePicture(300, 400, [BOXES.internal, BOXES.web]), plain,
    pagePicture(300, 400, [BOXES.word]), pagePicture(400, 200, [BOXES.wide]), plain, plain, plain];
  const extrasPages = pages.map(() => null);
  extrasPages[1] = {
    text: HOSTILE.map((str, i) => ({ str, x: 0.1, y: 0.7 + i * 0.06, w: 0.8, h: 0.03 })),
    links: [{ ...BOXES.internal, page: 3 }, { ...BOXES.web, href: WEB_LINK }, { x: 0.1, y: 0.9, w: 0.2, h: 0.05, href: 'javascript:window.__pwned=1' }],
  };
  extrasPages[3] = { text: [run('Islands of the', { x: 0.2, y: 0.2, w: 0.5, h: 0.04 }), run(WORD, BOXES.word)], links: [] };
  extrasPages[4] = { text: [], links: [{ ...BOXES.wide, page: 1 }] };
  return { title: 'Islands', pages, ratio: 0.75, extras: { pages: extrasPages, contents: CONTENTS } };
}

/** A word found only on page `index` of the dense book. */
export const denseWord = (index) => `Quokka${index}`;
export const DENSE = { pages: 12, runs: 3000 };

/**
 * DENSE.pages pages whose every page but the cover holds DENSE.runs runs of
 * text in a grid (a price list, a directory), among them its own word.
 */
export function denseBookOptions() {
  const plain = pagePicture(60, 80, []);
  const cols = 50;
  const rows = Math.ceil(DENSE.runs / cols);
  const pages = Array.from({ length: DENSE.pages }, () => plain);
  const extrasPages = pages.map((_, index) => (index === 0 ? null : {
    links: [],
    text: Array.from({ length: DENSE.runs }, (_, i) => ({
      str: i === DENSE.runs / 2 ? denseWord(index) : `${index}.${i}`,
      x: (i % cols) / cols, y: Math.floor(i / cols) / rows, w: 0.8 / cols, h: 0.6 / rows,
    })),
  }));
  return { title: 'Directory', pages, ratio: 0.75, extras: { pages: extrasPages, contents: [] } };
}

export const CROWD = { links: 5000, entries: 5000, pages: 40 };
export const LONG_ADDRESS = 'https://archive.example.org/records/' + 'x'.repeat(100_000);

/**
 * CROWD.pages pages; page 1 holds CROWD.links page links in a grid and one
 * link to a 100 KB address; the contents list has CROWD.entries entries,
 * three levels deep, spread over the pages.
 */
export function crowdedBookOptions() {
  const pages = Array.from({ length: CROWD.pages }, () => pagePicture(60, 80, []));
  const extrasPages = pages.map(() => null);
  const side = Math.ceil(Math.sqrt(CROWD.links));
  extrasPages[1] = {
    text: [],
    links: [
      ...Array.from({ length: CROWD.links }, (_, i) => ({
        x: (i % side) / side, y: Math.floor(i / side) / side, w: 0.8 / side, h: 0.8 / side, page: 2 + (i % 30),
      })),
      { x: 0.4, y: 0.96, w: 0.2, h: 0.03, href: LONG_ADDRESS },
    ],
  };
  const contents = Array.from({ length: CROWD.entries }, (_, i) => ({
    title: `Entry ${i + 1}`, depth: i % 3, page: 1 + Math.floor((i * (CROWD.pages - 2)) / CROWD.entries),
  }));
  return { title: 'Crowded', pages, ratio: 0.75, extras: { pages: extrasPages, contents } };
}
