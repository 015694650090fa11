// Rows of the book checks for what a book keeps from its PDFs: links, the
// contents list and the text layer. They run on two books: one the
// generator makes from data, whose pictures paint where each link and word
// sits, so that screenshots show whether the layers lie over them; and one
// the real editor makes from the fixture PDF with the option on.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  CONTROL_LINE, IMAGE_BREAKER, MAIL_LINK, OUTLINE, QUOTES, REFUSED_LINKS, SCRIPT_BREAKER, extrasPdf,
} from '../../fixtures/pdf-extras.mjs';
import { bookFromPdfs } from './book-from-pdfs.mjs';
import { BOXES, CONTENTS, extrasBookOptions, HOSTILE, WEB_LINK, WORD } from './extras-book.mjs';
import { changedShare, colourBox } from './pixels.mjs';
import { until } from './until.mjs';

const AT_REST_SHARE = 0.002;

/** Writes both books into `folder`; returns their file:// URLs by name. */
export async function writeExtrasBooks(folder) {
  const pdfPath = join(folder.dir, 'field-guide.pdf');
  writeFileSync(pdfPath, await extrasPdf());
  return {
    extras: folder.write('extras.html', extrasBookOptions()),
    pdf: folder.writeRaw('from-pdf.html', await bookFromPdfs([pdfPath])),
  };
}

// What each book holds and where: `at` is the page a check opens on.
const BOOKS = {
  extras: {
    web: { at: 1 },
    link: { at: 1, href: '#page=3', label: '3-4/6' },
    word: { at: 3, label: '3-4/6', alt: 'Page 3' },
    entry: { index: 0, title: CONTENTS[0].title, to: '#page=3', label: '3-4/6' },
    hostile: { at: 1, text: HOSTILE, titles: [CONTENTS[2].title] },
  },
  pdf: {
    web: { at: 0 },
    link: { at: 0, href: '#page=2', label: '1-2/2' },
    word: { at: 2, label: '1-2/2', alt: 'Page 2' },
    entry: { index: 2, title: OUTLINE[2].title, to: '#page=2', label: '1-2/2' },
    hostile: { at: 1, text: [SCRIPT_BREAKER, IMAGE_BREAKER, QUOTES], titles: [OUTLINE[1].title, OUTLINE[2].title] },
  },
};

// The client box of the first element matching `selector` whose page is shown.
const shownBox = (p, selector, text = null) => p.evaluate(({ selector, text }) => {
  for (const el of document.querySelectorAll(selector)) {
    if (text !== null && !el.textContent.startsWith(text)) continue;
    const r = el.getBoundingClientRect();
    if (r.width > 0) return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }
  return null;
}, { selector, text });

// `element` is clipped to `view` (the stage), as its picture is on screen.
function assertOver(element, painted, tolerance, what, view) {
  assert.ok(painted, `${what}: its painted box is on screen`);
  element = {
    left: Math.max(view.left, element.left), top: Math.max(view.top, element.top),
    right: Math.min(view.right, element.right), bottom: Math.min(view.bottom, element.bottom),
  };
  const off = ['left', 'top', 'right', 'bottom'].map((side) => Math.abs(element[side] - painted[side]));
  const width = painted.right - painted.left;
  assert.ok(off.every((d, i) => d <= tolerance + (i % 2 === 0 ? width * 0.02 : 0)),
    `${what}: ${JSON.stringify(element)} lies off the painted ${JSON.stringify(painted)}`);
}

// Zooms to 4× about (x, y) with Ctrl and the wheel, as many notches as it takes.
async function zoomFully(p, x, y) {
  for (let i = 0; i < 20; i++) {
    const scale = await p.evaluate(() => Number((/scale\(([\d.]+)\)/.exec(document.getElementById('zoom').style.transform) || [0, 1])[1]));
    if (scale >= 4) return;
    await p.wheel(x, y, -300, ['Control']);
  }
  throw new Error('the book would not zoom to 4×');
}

const stageBox = (p) => p.evaluate(() => {
  const r = document.querySelector('.stage').getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

async function sameAsOpenedAt(open, p, book, hash, what) {
  const after = await p.shot();
  const reference = await open(book, { hash });
  const share = changedShare(after, await reference.shot(), await p.box());
  assert.ok(share < AT_REST_SHARE, `${what}: ${(share * 100).toFixed(1)} % of the book differs from the book opened at ${hash}`);
}

/**
 * In a book: what it keeps from its PDFs, read from its document: per page
 * the link hotspots' addresses and the text layer's words, the web links'
 * target and rel, the contents list, every address in it, its scripts and
 * event attributes.
 */
export function readBookExtras() {
  const pages = [...document.querySelectorAll('#book .page')];
  return {
    links: pages.map((page) => [...page.querySelectorAll('a.page__link')].map((a) => a.getAttribute('href'))),
    text: pages.map((page) => (page.querySelector('.page__text') ? page.querySelector('.page__text').textContent : '')),
    webLinks: [...document.querySelectorAll('a.page__link[target]')].map((a) => [a.target, a.rel.split(' ').sort().join(' ')]),
    contents: [...document.querySelectorAll('.contents__entry')].map((a) =>
      [a.querySelector('.contents__title').textContent, a.getAttribute('href')]),
    hrefs: [...document.querySelectorAll('[href]')].map((element) => element.getAttribute('href')),
    scripts: document.scripts.length,
    handlers: [...document.querySelectorAll('*')].flatMap((element) =>
      [...element.attributes].filter((attribute) => /^on/i.test(attribute.name)).map((attribute) => attribute.name)),
  };
}

export const EXTRAS_CHECKS = [
  {
    name: 'the book holds the PDF\'s links, contents and text where they were, and no link of a refused scheme',
    books: ['pdf'],
    async run({ open }) {
      const p = await open('pdf');
      const book = await p.evaluate(readBookExtras);
      // Page 1 links to page 3 (#page=2) and the web, page 2 by name to page 4 (the back cover) and by mail.
      assert.deepEqual(book.links, [[WEB_LINK, '#page=2'], ['#page=back', MAIL_LINK], [], []]);
      for (const href of book.hrefs) assert.doesNotMatch(href, /^\s*(javascript|file):/i);
      for (const refused of REFUSED_LINKS) assert.ok(!book.hrefs.includes(refused), refused);
      for (const link of book.webLinks) assert.deepEqual(link, ['_blank', 'noopener noreferrer']);
      assert.deepEqual(book.contents, OUTLINE.map((entry, i) =>
        [entry.title.replace('\u0007', ''), ['#page=cover', '#page=1', '#page=2', '#page=back'][i]]));
      assert.match(book.text[2], new RegExp(`\\b${WORD}\\b`));
      for (const line of [SCRIPT_BREAKER, IMAGE_BREAKER, QUOTES, CONTROL_LINE.readBack]) {
        assert.ok(book.text[1].includes(line), `page 2 reads back ${line}`);
      }
      // The engine and the reader; no script or handler came in with the text, and nothing is fetched.
      assert.equal(book.scripts, 2);
      assert.deepEqual(book.handlers, []);
      const requests = (await p.requests()).filter((url) => !url.startsWith('data:') && url.split('#')[0] !== p.url);
      assert.deepEqual(requests, []);
    },
  },
  {
    name: 'a web link opens a new tab at its address and turns nothing',
    books: ['extras', 'pdf'],
    async run({ open, book }) {
      const p = await open(book, { at: BOOKS[book].web.at });
      const label = await p.label();
      const link = await shownBox(p, `.page__link[href="${WEB_LINK}"]`);
      await p.pointer('mouse', p.tapSteps(link.x, link.y));
      const opened = await until(async () => { const list = await p.popups(); return list.length ? list : null; }, 'a new tab');
      assert.deepEqual(opened.map((tab) => tab.url), [WEB_LINK]);
      assert.notEqual(opened[0].opener, true, 'the new tab has no way back to the book');
      await p.parkMouse();
      assert.equal(await p.settle(), 'read');
      assert.equal(await p.label(), label);
      assert.ok(await p.evaluate(() => location.protocol === 'file:' && Boolean(document.getElementById('book'))));
    },
  },
  {
    name: 'a page link turns to its page, even when the address already names it',
    books: ['extras', 'pdf'],
    kinds: ['mouse', 'touch'],
    directions: ['ltr', 'rtl'],
    async run({ open, book, kind }) {
      const { link } = BOOKS[book];
      const p = await open(book, { at: link.at });
      // A frame may refuse to change its address, so it can still name the
      // page the link leads to: the link must turn there all the same.
      await p.evaluate((hash) => history.replaceState(null, '', hash), link.href);
      const box = await shownBox(p, `.page__link[href="${link.href}"]`);
      await p.pointer(kind, p.tapSteps(box.x, box.y));
      await p.waitFor((text) => document.getElementById('indicator').textContent === text, link.label, `the turn to ${link.href}`);
      if (kind === 'mouse') await p.parkMouse();
      assert.equal(await p.settle(), 'read');
      // Long enough for a tap's own turn, which a link must not make.
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await p.label(), link.label);
      assert.equal(await p.evaluate(() => location.hash), link.href);
      await sameAsOpenedAt(open, p, book, link.href, 'after the link');
    },
  },
  {
    name: 'the contents list works from the keyboard and turns to an entry\'s page',
    books: ['extras', 'pdf'],
    directions: ['ltr', 'rtl'],
    async run({ open, book }) {
      const { entry } = BOOKS[book];
      const p = await open(book);
      const state = () => p.evaluate(() => ({
        open: !document.getElementById('contents-list').hidden,
        focus: document.activeElement.id || document.activeElement.textContent,
      }));
      await p.evaluate(() => document.getElementById('contents').focus());
      await p.press('Enter');
      await p.waitFor(() => document.activeElement.classList.contains('contents__entry'), null, 'Enter to open the list');
      await p.press('Escape');
      await p.waitFor(() => document.getElementById('contents-list').hidden, null, 'Escape to close the list');
      assert.deepEqual(await state(), { open: false, focus: 'contents' });
      assert.deepEqual((await p.log()).messages, [], 'Escape in the list is the list\'s');
      await p.press(' ');
      await p.waitFor(() => document.activeElement.classList.contains('contents__entry'), null, 'Space to open the list');
      for (let i = 0; i < entry.index; i++) await p.press('ArrowDown');
      assert.equal(await p.evaluate(() => document.activeElement.querySelector('.contents__title').textContent), entry.title);
      assert.equal(await p.label(), 'Cover', 'keys in the list turn no page');
      await p.press('Enter');
      await p.waitFor((text) => document.getElementById('indicator').textContent === text, entry.label, 'the turn to the entry');
      assert.equal(await p.settle(), 'read');
      assert.deepEqual(await state(), { open: false, focus: 'contents' });
      assert.equal(await p.evaluate(() => location.hash), entry.to);
      await sameAsOpenedAt(open, p, book, entry.to, 'after the contents entry');
    },
  },
  {
    name: 'find locates a word on its page, highlights it there, and a copy gives the word',
    books: ['extras', 'pdf'],
    async run({ open, book }) {
      const { word } = BOOKS[book];
      const p = await open(book, { at: word.at });
      const before = await p.shot();
      const found = await p.evaluate((text) => {
        const ok = window.find(text);
        const selection = getSelection();
        const node = selection.anchorNode && selection.anchorNode.parentElement;
        const r = selection.rangeCount ? selection.getRangeAt(0).getBoundingClientRect() : null;
        return {
          ok, text: String(selection),
          layer: Boolean(node && node.closest('.page__text')),
          page: node && node.closest('.page') ? node.closest('.page').querySelector('img').alt : null,
          box: r && { left: r.left, top: r.top, width: r.width, height: r.height },
        };
      }, WORD);
      assert.deepEqual({ ...found, box: undefined }, { ok: true, text: WORD, layer: true, page: word.alt, box: undefined });
      const share = changedShare(before, await p.shot(), found.box);
      assert.ok(share > 0.3, `the word is highlighted on the page: ${(share * 100).toFixed(1)} % of its box changed`);
      // Copied and pasted into a box of the test's own. The system clipboard
      // (X in WebKitGTK) now and then misses a copy on a loaded machine, so
      // the word is found, copied and pasted again before judging.
      let pasted = '';
      for (let attempt = 0; attempt < 3 && !pasted; attempt++) {
        if (attempt > 0) {
          await p.evaluate((text) => {
            document.getElementById('pasted').blur();
            getSelection().removeAllRanges();
            window.find(text);
          }, WORD);
        }
        await p.press('c', ['Control']);
        await p.evaluate(() => {
          let area = document.getElementById('pasted');
          if (!area) {
            area = document.createElement('textarea');
            area.id = 'pasted';
            area.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:40px';
            document.body.appendChild(area);
          }
          area.value = '';
          area.focus();
        });
        await p.press('v', ['Control']);
        pasted = await p.waitFor(() => document.getElementById('pasted').value, null, 'the paste', 3000).catch(() => '');
      }
      assert.equal(pasted.trim(), WORD);
    },
  },
  {
    name: 'hotspots and text lie over their picture at 1× and 4×, letterboxed pages too',
    directions: ['ltr', 'rtl'],
    async run({ open }) {
      // The mouse is parked first: a hotspot under it shows its hover cue.
      const shown = async (p) => {
        await p.parkMouse();
        return { shot: await p.shot(), book: await p.box(), stage: await stageBox(p) };
      };
      const p = await open('extras', { at: 1 });
      let view = await shown(p);
      assertOver(await shownBox(p, '.page__link[href="#page=3"]'), colourBox(view.shot, BOXES.internal.rgb, view.book), 3, 'the page link at 1×', view.stage);
      assertOver(await shownBox(p, `.page__link[href="${WEB_LINK}"]`), colourBox(view.shot, BOXES.web.rgb, view.book), 3, 'the web link at 1×', view.stage);

      const q = await open('extras', { at: 3 });
      view = await shown(q);
      const word = colourBox(view.shot, BOXES.word.rgb, view.book);
      assertOver(await shownBox(q, '.page__text span', WORD), word, 3, 'the word at 1×', view.stage);
      const wide = colourBox(view.shot, BOXES.wide.rgb, view.book);
      assertOver(await shownBox(q, '.page__link[href="#page=1"]'), wide, 3, 'the link on a letterboxed page at 1×', view.stage);

      await zoomFully(q, (word.left + word.right) / 2, (word.top + word.bottom) / 2);
      view = await shown(q);
      assertOver(await shownBox(q, '.page__text span', WORD), colourBox(view.shot, BOXES.word.rgb, view.book), 8, 'the word at 4×', view.stage);
      await q.press('Escape');
      await q.waitFor(() => getComputedStyle(document.getElementById('zoom')).transform === 'none', null, 'the zoom to reset');
      await zoomFully(q, (wide.left + wide.right) / 2, (wide.top + wide.bottom) / 2);
      view = await shown(q);
      assertOver(await shownBox(q, '.page__link[href="#page=1"]'), colourBox(view.shot, BOXES.wide.rgb, view.book), 8, 'the letterboxed link at 4×', view.stage);
    },
  },
  {
    name: 'a mouse drag over text selects it and folds nothing',
    directions: ['ltr', 'rtl'],
    async run({ open }) {
      const p = await open('extras', { at: 3 });
      const view = await p.shot();
      const word = colourBox(view, BOXES.word.rgb, await p.box());
      const y = (word.top + word.bottom) / 2;
      await p.drag('mouse', [word.left + 2, y], [word.right - 2, y]);
      await p.parkMouse();
      assert.equal(await p.settle(), 'read');
      const selected = await p.evaluate(() => String(getSelection()));
      assert.ok(selected.length >= WORD.length - 2 && WORD.includes(selected.trim()), `selected "${selected}"`);
      assert.equal(await p.label(), '3-4/6');
    },
  },
  {
    name: 'Tab reaches the links of the pages on screen and no others',
    async run({ open }) {
      const p = await open('extras', { at: 1 });
      await p.evaluate(() => document.activeElement && document.activeElement.blur());
      const reached = [];
      for (let i = 0; i < 5; i++) {
        await p.press('Tab');
        reached.push(await p.evaluate(() => {
          const el = document.activeElement;
          const page = el.closest('.page');
          return el.classList.contains('page__link')
            ? `${page.querySelector('img').alt} ${el.getAttribute('href')}` : el.id || el.tagName;
        }));
      }
      assert.deepEqual(reached, [`Page 1 #page=3`, `Page 1 ${WEB_LINK}`, 'contents', 'prev', 'next']);
    },
  },
  {
    name: 'nothing from hostile text runs, and the text and titles read back exactly',
    books: ['extras', 'pdf'],
    async run({ open, book }) {
      const { hostile } = BOOKS[book];
      const p = await open(book, { at: hostile.at });
      await p.evaluate(() => document.getElementById('contents').click());
      const seen = await p.evaluate(() => ({
        pwned: window.__pwned,
        text: [...document.querySelectorAll('.page__text')].map((layer) => layer.textContent).join('\n'),
        titles: [...document.querySelectorAll('.contents__title')].map((title) => title.textContent),
        strays: document.querySelectorAll('.page__text *:not(span), .contents__title *').length,
        hrefs: [...document.querySelectorAll('.page__link')].map((link) => link.getAttribute('href')),
      }));
      assert.equal(seen.pwned, undefined);
      for (const line of hostile.text) assert.ok(seen.text.includes(line), `the text layer holds ${JSON.stringify(line)}`);
      for (const title of hostile.titles) assert.ok(seen.titles.includes(title), `the contents hold ${JSON.stringify(title)}`);
      assert.equal(seen.strays, 0);
      assert.ok(seen.hrefs.every((href) => /^(#page=|https:|http:|mailto:)/.test(href)), seen.hrefs.join(' '));
      const log = await p.log();
      assert.deepEqual(log.errors, []);
      assert.deepEqual(log.violations, []);
    },
  },
];
