// Rows of the book checks for what a book keeps from its PDFs: links, the
// contents list, and finding and copying text (book-text-checks.mjs has
// the rest of the text's). They run on books the generator makes from
// data, whose pictures paint where each link and word sits, so that
// screenshots show whether the layers lie over them, or that hold
// thousands of links, entries or words; and on books the real editor makes
// from the fixture PDFs with the option on.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  CONTROL_LINE, IMAGE_BREAKER, MAIL_LINK, OUTLINE, QUOTES, REFUSED_LINKS, SCRIPT_BREAKER, extrasPdf, geometryPdf,
} from '../../fixtures/pdf-extras.mjs';
import { booksFromPdfs } from './book-from-pdfs.mjs';
import {
  BOXES, CONTENTS, CROWD, crowdedBookOptions, denseBookOptions, extrasBookOptions, HOSTILE, LONG_ADDRESS, WEB_LINK, WORD,
} from './extras-book.mjs';
import { changedShare, colourBox } from './pixels.mjs';
import {
  assertOver, focused, pressControl, sameAsOpenedAt, shownBox, shownBoxWhenThere, stageBox, zoomFully,
} from './book-check-steps.mjs';
import { until } from './until.mjs';

/** Writes the books with what PDFs carry into `folder`; returns their file:// URLs by name. */
export async function writeExtrasBooks(folder) {
  const pdfPaths = [['field-guide.pdf', await extrasPdf()], ['geometry.pdf', await geometryPdf()]].map(([name, bytes]) => {
    writeFileSync(join(folder.dir, name), bytes);
    return join(folder.dir, name);
  });
  const [pdf, geometry] = await booksFromPdfs(pdfPaths.map((path) => [path]));
  return {
    extras: folder.write('extras.html', extrasBookOptions()),
    dense: folder.write('dense.html', denseBookOptions()),
    crowded: folder.write('crowded.html', crowdedBookOptions()),
    pdf: folder.writeRaw('from-pdf.html', pdf),
    geometry: folder.writeRaw('geometry.html', geometry),
  };
}

// The contents list as shown: each entry's title, level and where its title starts.
const contentsShown = (p) => p.evaluate(() => [...document.querySelectorAll('.contents__item')].map((item) => ({
  title: item.querySelector('.contents__title').textContent,
  level: Number(item.getAttribute('aria-level')),
  left: item.querySelector('.contents__title').getBoundingClientRect().left,
})));

// What each book holds and where: `at` is the page a check opens on.
export const BOOKS = {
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

/**
 * In a book: what it keeps from its PDFs, read from its document: per page
 * the link hotspots' addresses and the text it carries (which the reader
 * lays over the pages near those on screen), the web links' target and rel,
 * the contents list (opened to read it), every address in it, its scripts
 * and event attributes.
 */
export function readBookExtras() {
  const pages = [...document.querySelectorAll('#book .page')];
  // The contents list draws its entries once it is open; a short one, all of them.
  const contentsButton = document.getElementById('contents');
  if (contentsButton && document.getElementById('contents-list').hidden) contentsButton.click();
  const runs = JSON.parse(document.getElementById('book-text')?.textContent ?? '[]');
  return {
    links: pages.map((page) => [...page.querySelectorAll('a.page__link')].map((a) => a.getAttribute('href'))),
    text: pages.map((_, i) => (runs[i] ?? []).map((run) => run[4]).join('')),
    webLinks: [...document.querySelectorAll('a.page__link[target]')].map((a) => [a.target, a.rel.split(' ').sort().join(' ')]),
    contents: [...document.querySelectorAll('.contents__entry')].map((a) =>
      [a.querySelector('.contents__title').textContent, a.getAttribute('href')]),
    hrefs: [...document.querySelectorAll('[href]')].map((element) => element.getAttribute('href')),
    // Scripts that run: the text's data block is not one.
    scripts: [...document.scripts].filter((script) => !script.type).length,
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
        [entry.title.replace('\u0007', ''), ['#page=cover', '#page=1', '#page=2', '#page=back', '#page=1'][i]]));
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
      const link = await shownBoxWhenThere(p, `.page__link[href="${WEB_LINK}"]`);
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
      const box = await shownBoxWhenThere(p, `.page__link[href="${link.href}"]`);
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
    name: 'hotspots lie over their picture at 1× and 4×, letterboxed pages too',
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

      const internal = colourBox(view.shot, BOXES.internal.rgb, view.book);
      await zoomFully(p, (internal.left + internal.right) / 2, (internal.top + internal.bottom) / 2);
      view = await shown(p);
      assertOver(await shownBox(p, '.page__link[href="#page=3"]'), colourBox(view.shot, BOXES.internal.rgb, view.book), 8, 'the page link at 4×', view.stage);

      const q = await open('extras', { at: 3 });
      view = await shown(q);
      const wide = colourBox(view.shot, BOXES.wide.rgb, view.book);
      assertOver(await shownBox(q, '.page__link[href="#page=1"]'), wide, 3, 'the link on a letterboxed page at 1×', view.stage);
      await zoomFully(q, (wide.left + wide.right) / 2, (wide.top + wide.bottom) / 2);
      view = await shown(q);
      assertOver(await shownBox(q, '.page__link[href="#page=1"]'), colourBox(view.shot, BOXES.wide.rgb, view.book), 8, 'the letterboxed link at 4×', view.stage);
    },
  },
  {
    name: 'Tab reaches the links of the pages on screen, one stop a page, and the arrows move among them',
    async run({ open }) {
      const p = await open('extras', { at: 1 });
      await p.evaluate(() => document.activeElement && document.activeElement.blur());
      const reached = [];
      // The page's links are laid out as it nears the screen.
      await shownBoxWhenThere(p, '.page__link[href="#page=3"]');
      const back = ['Tab', ['Shift']];
      for (const key of ['Tab', 'ArrowDown', 'Tab', 'Tab', 'Tab', 'Tab', back, back, back, back, 'ArrowUp']) {
        await p.press(...[key].flat());
        reached.push(await focused(p));
      }
      assert.deepEqual(reached, [
        'Page 1 #page=3', `Page 1 ${WEB_LINK}`, 'contents', 'search', 'prev', 'next',
        // Back to the page: the link last used keeps the stop.
        'prev', 'search', 'contents', `Page 1 ${WEB_LINK}`, 'Page 1 #page=3',
      ]);
      assert.equal(await p.label(), '1-2/6', 'no key turned a page');
    },
  },
  {
    name: 'on a page with 5,000 links, Tab reaches the controls after one stop, and a long address is named short',
    async run({ open }) {
      const p = await open('crowded', { at: 1 });
      await p.evaluate(() => document.activeElement && document.activeElement.blur());
      const reached = [];
      for (const key of ['Tab', 'ArrowDown', 'ArrowDown', 'Tab', ['Tab', ['Shift']], 'ArrowUp']) {
        await p.press(...[key].flat());
        reached.push(await focused(p));
      }
      assert.deepEqual(reached, ['Page 1 #page=2', 'Page 1 #page=3', 'Page 1 #page=4', 'contents', 'Page 1 #page=4', 'Page 1 #page=3']);
      const long = await p.evaluate((href) => document.querySelector(`.page__link[href="${href}"]`).getAttribute('aria-label'), LONG_ADDRESS);
      assert.ok(long.length <= 64 && long.startsWith('archive.example.org/records/xxx'), long);
      assert.equal(await p.label(), '1-2/38');
    },
  },
  {
    name: 'the contents list keeps the outline\'s own order and nesting',
    books: ['extras', 'pdf'],
    async run({ open, book }) {
      const p = await open(book);
      await pressControl(p, 'contents');
      await p.waitFor(() => !document.getElementById('contents-list').hidden, null, 'the list to open');
      const shown = await contentsShown(p);
      const outline = book === 'pdf' ? OUTLINE.map(({ title, depth }) => ({ title: title.replace('\u0007', ''), depth }))
        : CONTENTS.map(({ title, depth }) => ({ title, depth }));
      assert.deepEqual(shown.map(({ title, level }) => ({ title, depth: level - 1 })), outline);
      // Each level is drawn further in.
      const indent = shown[0].left;
      for (const { title, level, left } of shown) {
        assert.ok(Math.abs(left - indent - (level - 1) * 16) <= 1, `"${title}" at level ${level} starts at ${left - indent} px`);
      }
    },
  },
  {
    name: 'a contents list of 5,000 entries opens on the entry of the page on screen, and End and Home reach its ends',
    async run({ open }) {
      const p = await open('crowded', { hash: '#page=20' });
      await pressControl(p, 'contents');
      await p.waitFor(() => document.activeElement.classList.contains('contents__entry'), null, 'the list to open on an entry');
      // The focused entry is in view inside the list, and is the last one for the pages on screen.
      const inView = () => p.evaluate(() => {
        const entry = document.activeElement.getBoundingClientRect();
        const list = document.getElementById('contents-list').getBoundingClientRect();
        const page = (a) => a && Number((/#page=(\d+)/.exec(a.getAttribute('href')) || [0, -1])[1]);
        const item = document.activeElement.parentNode;
        const next = item.nextElementSibling || (item.parentNode.nextElementSibling && item.parentNode.nextElementSibling.firstElementChild);
        return {
          inside: entry.height > 0 && entry.top >= list.top && entry.bottom <= list.bottom,
          page: page(document.activeElement), next: page(next && next.querySelector('a')),
          title: document.activeElement.querySelector('.contents__title').textContent,
        };
      });
      // In view once the browser has laid out the chunk it is in.
      const shown = (what) => until(async () => { const state = await inView(); return state.inside && state; }, what);
      const opened = await shown('the entry of the page on screen to show');
      assert.ok(opened.page <= 20 && opened.next > 20, JSON.stringify(opened));
      await p.press('End');
      assert.deepEqual(await shown('the last entry to show'), { inside: true, page: CROWD.pages - 2, next: null, title: `Entry ${CROWD.entries}` });
      await p.press('Home');
      assert.deepEqual({ ...(await shown('the first entry to show')), next: null }, { inside: true, page: 1, next: null, title: 'Entry 1' });
      assert.equal(await p.label(), '19-20/38', 'keys in the list turn no page');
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
        strays: document.querySelectorAll('.page__text > :not(.page__words), .page__words > :not(span), .page__words span *, .contents__title *').length,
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
