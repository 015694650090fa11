// The metainfo tells software centres which options a book can have: it
// must name every row of the editor's options table, and no other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { BOOK_OPTIONS } from '../../web/editor/book-options.js';

// How the metainfo's description names each option, by the option's id.
const DESCRIBED_AS = {
  sound: 'a page-turn sound',
  phone: 'smaller pages for phones',
  'powered-by': 'a credit on its load screen',
  'pdf-extras': 'the links, contents and text of PDFs',
  'page-overview': 'an overview of all pages',
  'go-to-page': 'going to a page by its number',
  'full-screen': 'full screen',
  'right-to-left': 'pages that turn from right to left',
};

test('the metainfo names every book option of the editor', () => {
  const metainfo = readFileSync(new URL('../../data/app.vellumo.Vellumo.metainfo.xml', import.meta.url), 'utf8');
  const description = metainfo.slice(metainfo.indexOf('<description>'), metainfo.indexOf('</description>')).replace(/\s+/g, ' ');
  assert.deepEqual(Object.keys(DESCRIBED_AS).sort(), BOOK_OPTIONS.map((option) => option.id).sort(),
    'a phrase here for each option of the table');
  for (const [id, phrase] of Object.entries(DESCRIBED_AS)) assert.ok(description.includes(phrase), `${id}: "${phrase}"`);
});
