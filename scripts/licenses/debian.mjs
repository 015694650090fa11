// Reads Debian copyright files. Machine-readable (DEP-5) files give one text
// per licence named by their Files paragraphs; older free-form files are
// taken whole, as the package's one licence text.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describeLicense, splitExpression } from './catalogue.mjs';

/** Splits a DEP-5 file into paragraphs of `{ field: { first, body } }`, field names lower-cased. */
export function parseDep5(text) {
  const paragraphs = [];
  let current = null;
  let field = null;
  for (const line of text.replace(/\r\n?/g, '\n').split('\n')) {
    if (line.trim() === '') { current = null; field = null; continue; }
    if (line.startsWith('#')) continue;
    if (/^[ \t]/.test(line)) {
      if (!field) continue;
      // A continuation line holding only "." stands for an empty line.
      const content = line.replace(/^[ \t]/, '');
      field.body.push(content.trim() === '.' ? '' : content);
      continue;
    }
    const match = /^([^:\s]+):\s*(.*)$/.exec(line);
    if (!match) continue;
    if (!current) { current = {}; paragraphs.push(current); }
    field = { first: match[2].trim(), body: [] };
    current[match[1].toLowerCase()] = field;
  }
  return paragraphs;
}

export const isDep5 = (text) => /^Format:\s*\S*copyright-format/im.test(text.split(/\n\s*\n/)[0] ?? '');

const COMMON_LICENSE = /\/usr\/share\/common-licenses\/([A-Za-z0-9+-]+(?:\.\d+)*)/;

/**
 * Debian texts often point at the full licence under /usr/share/common-licenses/
 * instead of quoting it. The dialog shows whole licences, so such a text
 * becomes that file's text. The usual "you can redistribute it… version 2.1
 * or later" notice around the pointer is dropped (the licence id keeps "or
 * later"), so that every package under one licence shares one entry; an
 * exception granted in the notice is kept in front of the licence.
 */
export function expandCommonLicense(text, commonDir) {
  const match = COMMON_LICENSE.exec(text);
  if (!match) return text;
  const file = join(commonDir, match[1]);
  if (!existsSync(file)) return text;
  const full = readFileSync(file, 'utf8');
  const pointer = /(?:^|(?<=[.:]\s+)|\n)[^.\n]*(?:\n[^.\n]*)*?\/usr\/share\/common-licenses\/[^\s]*?(?:\.(?=\s|$)|(?=\s|$))/;
  const rest = text.replace(pointer, '').trim();
  return /\bexception\b/i.test(rest) ? `${rest}\n\n${full}` : full;
}

// The common licence file a Debian short name stands for, when its paragraph
// gives no text of its own.
function commonFileFor(shortName, commonDir) {
  const base = shortName.replace(/\s+with\s+.*$/i, '').replace(/\+$/, '');
  const file = join(commonDir, base);
  return existsSync(file) ? file : null;
}

/**
 * The licences of one copyright file: `[{ license, name, text, holders }]`,
 * one per licence name used. `holders` lists the Copyright fields of a
 * machine-readable file's paragraphs under that licence; a free-form file
 * has none apart from its text.
 */
export function licensesOfCopyright(text, { commonDir = '/usr/share/common-licenses', identify } = {}) {
  if (!isDep5(text)) {
    // A free-form file is kept whole; a licence it only points at is added
    // after it, since the file may quote other licences itself.
    const { license, name } = identify(text);
    const pointer = COMMON_LICENSE.exec(text);
    const file = pointer && join(commonDir, pointer[1]);
    const full = file && existsSync(file) ? `\n\n${readFileSync(file, 'utf8')}` : '';
    return [{ license, name, text: text + full }];
  }
  const paragraphs = parseDep5(text);
  const standalone = new Map();
  const inline = new Map();
  const used = [];
  const holders = new Map();
  for (const paragraph of paragraphs) {
    const field = paragraph.license;
    if (!field) continue;
    const body = field.body.join('\n').trim();
    if (paragraph.files) {
      // The packaging's own files never reach the installed library.
      const patterns = [paragraph.files.first, ...paragraph.files.body].join(' ').split(/\s+/).filter(Boolean);
      if (patterns.every((pattern) => pattern.startsWith('debian/'))) continue;
      const copyright = paragraph.copyright ? [paragraph.copyright.first, ...paragraph.copyright.body] : [];
      for (const name of splitExpression(field.first)) {
        if (!used.includes(name)) used.push(name);
        const list = holders.get(name) ?? [];
        for (const line of copyright.map((entry) => entry.trim())) if (line && !list.includes(line)) list.push(line);
        holders.set(name, list);
      }
      if (body) inline.set(field.first, body);
    } else if (!paragraph.format && body) {
      standalone.set(field.first.toLowerCase(), body);
    }
  }
  const result = [];
  for (const shortName of used) {
    const base = shortName.replace(/\s+with\s+.*$/i, '');
    let body = standalone.get(shortName.toLowerCase()) ?? inline.get(shortName)
      ?? standalone.get(base.toLowerCase()) ?? null;
    if (body === null) {
      const file = commonFileFor(shortName, commonDir);
      if (!file) continue; // a name with no text anywhere, such as a bare "public-domain"
      body = readFileSync(file, 'utf8');
    }
    result.push({ ...describeLicense(shortName), text: expandCommonLicense(body, commonDir), holders: holders.get(shortName) });
  }
  return result;
}
