// What the render workers collect from a PDF page besides its picture,
// run here on PDF.js's own results for real documents: the fixture
// brochure and a page shown rotated.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PDFDocument, PDFName, PDFNumber, PDFString, StandardFonts, degrees } from 'pdf-lib';
import {
  CONTROL_LINE, IMAGE_BREAKER, LINKS, MAIL_LINK, OUTLINE, QUOTES, SCRIPT_BREAKER, WEB_LINK, WORD, extrasPdf,
} from '../fixtures/pdf-extras.mjs';
import { outlineEntries, pageLinks, textRuns, webHref } from '../../web/editor/pdf/page-extras.js';

// PDF.js 6 expects Node 22; this is all that Node 20 lacks of what it uses here.
Promise.withResolvers ??= function withResolvers() {
  let resolve;
  let reject;
  const promise = new this((yes, no) => { resolve = yes; reject = no; });
  return { promise, resolve, reject };
};
const { getDocument } = await import('pdfjs-dist/legacy/build/pdf.mjs');

async function open(bytes) {
  const task = getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 });
  const pdf = await task.promise;
  pdf.close = () => task.destroy();
  return pdf;
}

/** Text runs and links of every page, as the worker collects them. */
async function collect(pdf) {
  const pages = [];
  for (let number = 1; number <= pdf.numPages; number += 1) {
    const page = await pdf.getPage(number);
    const viewport = page.getViewport({ scale: 1 });
    pages.push({
      text: textRuns(await page.getTextContent(), viewport),
      links: await pageLinks(await page.getAnnotations({ intent: 'display' }), viewport, pdf, number - 1),
    });
  }
  return pages;
}

const near = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) < 0.002, `${what}: ${actual} is not ${expected}`);

function assertBox(actual, [x, y, w, h], what) {
  near(actual.x, x, `${what} x`);
  near(actual.y, y, `${what} y`);
  near(actual.w, w, `${what} w`);
  near(actual.h, h, `${what} h`);
}

test('the brochure gives its text, web links and internal links, and nothing of other schemes', async () => {
  const pdf = await open(await extrasPdf());
  const pages = await collect(pdf);

  // Page 1: the web link and the link to page 3; the script, file and data links are gone.
  assert.equal(pages[0].links.length, 2);
  assertBox(pages[0].links[0], LINKS.web.box, 'web link');
  assert.equal(pages[0].links[0].href, WEB_LINK);
  assertBox(pages[0].links[1], LINKS.toChapter.box, 'chapter link');
  assert.equal(pages[0].links[1].index, LINKS.toChapter.to);
  // Page 2: a link through a named destination, and a mail link.
  assert.deepEqual(pages[1].links.map((link) => link.index ?? link.href), [LINKS.toAppendix.to, MAIL_LINK]);
  assertBox(pages[1].links[0], LINKS.toAppendix.box, 'appendix link');

  // Hostile text reads back exactly; only the control character goes.
  const lines = pages[1].text.map((run) => run.str);
  for (const line of [SCRIPT_BREAKER, IMAGE_BREAKER, QUOTES, CONTROL_LINE.readBack]) assert.ok(lines.includes(line), line);

  // The word on page 3 sits where it was drawn: 14 pt text, baseline 30 % down a Letter page.
  const run = pages[2].text.find((r) => r.str.includes(WORD));
  assertBox(run, [0.1, 0.3 - 14 / 792, run.w, 14 / 792], WORD);
  assert.ok(run.w > 0.3 && run.w < 0.45, `width ${run.w}`);
  assert.deepEqual(pages[3].text.map((r) => r.str), ['Appendix', 'Tables and sources.']);
  await pdf.close();
});

test('the outline is flat, in outline order, with depths and the 0-based pages it leads to', async () => {
  const pdf = await open(await extrasPdf());
  const entries = await outlineEntries(pdf);
  assert.deepEqual(entries, OUTLINE.map(({ title, depth, page }, order) => ({
    // The bell character is dropped like any other control character.
    title: title.replace('\u0007', ''), depth, order, index: page,
  })));
  await pdf.close();
});

test('on a page shown rotated, upright text and links are placed as shown; sideways text is left out', async () => {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([612, 792]);
  // Shown turned a quarter clockwise (792 × 612): text drawn a quarter anticlockwise reads upright.
  page.setRotation(degrees(90));
  page.drawText('Upright', { x: 100, y: 200, size: 20, font, rotate: degrees(90) });
  page.drawText('Sideways', { x: 300, y: 500, size: 20, font });
  const link = doc.context.obj({
    Type: 'Annot', Subtype: 'Link', Rect: [50, 300, 150, 400],
    A: doc.context.obj({ Type: 'Action', S: 'URI', URI: PDFString.of('https://example.com/') }),
  });
  page.node.set(PDFName.of('Annots'), doc.context.obj([doc.context.register(link)]));
  const pdf = await open(await doc.save());
  const [{ text, links }] = await collect(pdf);

  // A user-space point (u, v) is shown at (v, u) on the 792 × 612 page.
  assert.deepEqual(text.map((run) => run.str), ['Upright']);
  assertBox(text[0], [200 / 792, (100 - 20) / 612, text[0].w, 20 / 612], 'upright text');
  near(text[0].w, font.widthOfTextAtSize('Upright', 20) / 792, 'upright text w');
  assert.equal(links.length, 1);
  assertBox(links[0], [300 / 792, 50 / 612, 100 / 792, 100 / 612], 'link');
  await pdf.close();
});

test('on a page with a /UserUnit, text keeps its printed width', async () => {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const unit of [1, 2]) {
    const page = doc.addPage([400, 300]);
    if (unit !== 1) page.node.set(PDFName.of('UserUnit'), PDFNumber.of(unit));
    page.drawText('Hinterland', { x: 40, y: 150, size: 30, font });
  }
  const pdf = await open(await doc.save());
  const runs = (await collect(pdf)).map(({ text }) => text[0]);
  for (const run of runs) assertBox(run, [0.1, 0.5 - 30 / 300, font.widthOfTextAtSize('Hinterland', 30) / 400, 30 / 300], 'Hinterland');
  await pdf.close();
});

test('items of one line join into one run, with a space where the gap stands for one', () => {
  const viewport = { width: 600, height: 800, scale: 1, transform: [1, 0, 0, -1, 0, 800] };
  const item = (str, x, y, width, size = 10, extra = {}) => ({ str, transform: [size, 0, 0, size, x, y], width, hasEOL: false, ...extra });
  const runs = textRuns({
    items: [
      item('Hello', 60, 700, 25),
      item('world', 90, 700, 25), // a gap of half the size: a space
      item('!', 115, 700, 3), // touching: no space
      item('', 0, 0, 0, 10, { hasEOL: true }),
      item('Next', 60, 680, 20),
      item('far', 400, 680, 15), // a column away: a run of its own
      item('Big', 420, 680, 30, 20), // another size: a run of its own
      item('\u0000\u0001', 60, 660, 10), // nothing left to show
    ],
    styles: {},
  }, viewport);
  assert.deepEqual(runs.map((run) => run.str), ['Hello world!', 'Next', 'far', 'Big']);
  assert.deepEqual(runs[0], { str: 'Hello world!', x: 0.1, y: 0.1125, w: 0.0967, h: 0.0125 });
});

test('only well-formed http, https and mailto addresses are web links', () => {
  for (const [value, expected] of [
    ['https://example.com/a b', 'https://example.com/a%20b'],
    ['HTTP://Example.COM', 'http://example.com/'],
    ['mailto:someone@example.com', 'mailto:someone@example.com'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    [' javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['data:text/html,<b>x</b>', null],
    ['ftp://example.com/', null],
    ['tel:+123', null],
    ['//example.com/', null],
    ['www.example.com', null],
    ['', null],
    [undefined, null],
  ]) assert.equal(webHref(value), expected, String(value));
});
