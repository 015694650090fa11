// A book's text as data: every page's runs in reading order, each with its
// place on the page, and a space where the next run is another word so
// that copied and searched text does not glue two words together. The
// reader builds a page's text layer from it only when the page comes near
// the screen, and searches it. PDF text is untrusted, so it travels as JSON
// in a data block that no browser runs, and the reader only ever sets it
// as text.
import { finite, fraction, num } from './fractions.js';

export const TEXT_BLOCK_ID = 'book-text';

// A C0 control survives JSON as it is, but no HTML parser keeps a NUL.
const NUL = /\0/g;

function startsNewWord(run, next) {
  if (!next) return false;
  if (/\s$/.test(run.str) || /^\s/.test(next.str)) return false;
  const sameLine = Math.abs(next.y - run.y) < run.h / 2;
  return !sameLine || next.x - (run.x + run.w) > run.h * 0.15;
}

/**
 * A page's runs (`{ str, x, y, w, h }` in fractions of the page) as the
 * reader takes them: `[x, y, w, h, text]`, blank runs folded into the space
 * after the run before them. Empty when nothing is left to show.
 */
export function pageRuns(text) {
  const runs = (Array.isArray(text) ? text : []).filter((run) => run && typeof run.str === 'string' &&
    [run.x, run.y, run.w, run.h].every(finite) && run.h > 0 && run.w >= 0);
  const out = [];
  let space = false;
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i];
    const str = run.str.replace(NUL, '');
    // A run of blanks only separates words; it has nothing to show or find.
    if (!str.trim()) {
      space = out.length > 0;
      continue;
    }
    const last = out[out.length - 1];
    if (space && last && !/\s$/.test(last[4])) last[4] += ' ';
    space = false;
    let next = null;
    for (let j = i + 1; j < runs.length && !next; j++) if (runs[j].str.replace(NUL, '').trim()) next = runs[j];
    const tail = startsNewWord(run, next) ? ' ' : '';
    out.push([num(fraction(run.x)), num(fraction(run.y)), num(run.w), num(run.h), str + tail]);
  }
  return out;
}

/**
 * The data block holding `runsByPage` (one list of runs a page, in book
 * order), or '' when no page has any. A "<" is written as its JSON escape,
 * so no end tag or comment can ever close the block.
 */
export function textBlock(runsByPage) {
  if (!runsByPage.some((runs) => runs.length)) return '';
  const data = JSON.stringify(runsByPage.map((runs) => (runs.length ? runs : null))).replace(/</g, '\\u003c');
  return '<script type="application/json" id="' + TEXT_BLOCK_ID + '">' + data + '</script>\n';
}
