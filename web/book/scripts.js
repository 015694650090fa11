// The book's inline scripts: the reader joined from its parts for the
// options a book is made with (and the stylesheets its tools bring), each
// script's element, and the policy that lets exactly these scripts run.
// Pure, so that the build (which hashes the scripts) and the generator
// (which writes them) make the same text.
import { breakScriptEndTags } from './escape.js';

const READER_HEAD = [
  '// The flipbook\'s reader: fits the book to the window, drives the page-turn',
  '// engine, keeps the controls current, runs the load screen, and handles zoom,',
  '// pan and every pointer gesture itself. Plain ES5 in one function so that the',
  '// book opens in old mobile browsers too; it defines no globals.',
  '(function () {',
  '  \'use strict\';',
  '',
].join('\n') + '\n';
const READER_TAIL = '}());\n';

const indent = (text) => text.replace(/^(?=.)/gm, '  ');

/** The options that choose which of `parts` ({ option, text }) a book carries. */
export function partOptions(parts) {
  return [...new Set(parts.filter((part) => part.option).map((part) => part.option))].sort();
}

/** The key of the reader made with `options`: its tools' options that are on, joined by "+". */
export function readerKey(parts, options) {
  return partOptions(parts).filter((name) => Boolean(options[name])).join('+');
}

/** The parts a book made with `options` carries: every part that is always there, and each tool whose option is on. */
export function chosenParts(parts, options) {
  return parts.filter((part) => !part.option || Boolean(options[part.option]));
}

/** The reader script for `options`. */
export function readerScript(parts, options) {
  return READER_HEAD + chosenParts(parts, options).map((part) => indent(part.text)).join('\n') + READER_TAIL;
}

/** The stylesheets of the tools a book made with `options` carries, one after another. */
export function toolStyles(parts, options) {
  return chosenParts(parts, options).filter((part) => part.style).map((part) => part.style).join('');
}

/** The sound block: the clip as one line of base64, then the player that reads it. */
export function soundSource(clipBase64, player) {
  return "window.FLIP_SOUND_B64 = '" + clipBase64 + "';\n" + player;
}

/** The text inside a script element that holds `source`. */
export function scriptContent(source) {
  return '\n' + breakScriptEndTags(source) + '\n';
}

export function scriptElement(source) {
  return '<script>' + scriptContent(source) + '</script>\n';
}

/** The book's policy, letting exactly the scripts of the given hashes ("sha256-…") run. */
export function bookPolicy(hashes) {
  return "default-src 'none'; img-src data:; media-src data:; style-src 'unsafe-inline'; script-src " +
    hashes.map((hash) => `'${hash}'`).join(' ');
}
