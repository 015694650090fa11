#!/usr/bin/env node
// Writes the Debian package's copyright file, in the machine-readable form
// (https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/), from
// the same components and licence texts as the open-source list: Vellumo's
// own files, then every component the program carries. The libraries it
// links are left out; their own packages carry their copyright files.
//
//   node scripts/licenses/copyright.mjs OUTPUT --name Vellumo --contact "Maker <mail>" \
//        --source https://vellumo.app --holder Maker
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { collectMentions } from './index.mjs';
import { normaliseText } from './assemble.mjs';
import { holdersOf } from './catalogue.mjs';

const FORMAT = 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/';
const OWN_LICENSE = 'LicenseRef-proprietary';

// Licences Debian keeps whole under /usr/share/common-licenses: the SPDX
// id they start with, the file, and how their full text begins. Debian's
// policy asks for a pointer there rather than the text itself.
const COMMON_LICENSES = [
  ['Apache-2.0', 'Apache-2.0', 'Apache License 2.0', /Apache License\s*\n\s*Version 2\.0, January 2004/],
  ['CC0-1.0', 'CC0-1.0', 'Creative Commons Zero v1.0 Universal', /(?:Creative Commons Legal Code\s*\n\s*)?CC0 1\.0 Universal/],
  ['GPL-2.0', 'GPL-2', 'GNU General Public License version 2', /GNU GENERAL PUBLIC LICENSE\s*\n\s*Version 2, June 1991/],
  ['GPL-3.0', 'GPL-3', 'GNU General Public License version 3', /GNU GENERAL PUBLIC LICENSE\s*\n\s*Version 3, 29 June 2007/],
  ['LGPL-2.0', 'LGPL-2', 'GNU Library General Public License version 2', /GNU LIBRARY GENERAL PUBLIC LICENSE\s*\n\s*Version 2, June 1991/],
  ['LGPL-2.1', 'LGPL-2.1', 'GNU Lesser General Public License version 2.1', /GNU LESSER GENERAL PUBLIC LICENSE\s*\n\s*Version 2\.1, February 1999/],
  ['LGPL-3.0', 'LGPL-3', 'GNU Lesser General Public License version 3', /GNU LESSER GENERAL PUBLIC LICENSE\s*\n\s*Version 3, 29 June 2007/],
  ['MPL-1.1', 'MPL-1.1', 'Mozilla Public License 1.1', /MOZILLA PUBLIC LICENSE\s*\n\s*Version 1\.1/],
  ['MPL-2.0', 'MPL-2.0', 'Mozilla Public License 2.0', /Mozilla Public License Version 2\.0/],
].map(([id, file, name, heading]) => ({ id, file, name, heading: new RegExp(`^[ \\t]*${heading.source}`, 'm') }));

/**
 * The text a copyright file gives for one licence. Any common licence's
 * full text in it, to its end, becomes a pointer to Debian's copy; so does
 * a common licence the mention is under but only names.
 */
export function copyrightText({ license, text }) {
  let kept = normaliseText(text);
  const cited = [];
  const found = COMMON_LICENSES.map((common) => ({ common, at: kept.search(common.heading) })).filter(({ at }) => at >= 0);
  if (found.length) {
    const cut = Math.min(...found.map(({ at }) => at));
    cited.push(...found.map(({ common }) => common));
    kept = kept.slice(0, cut).replace(/[\s-]+$/, '');
  }
  const named = COMMON_LICENSES.find(({ id }) => license === id || license.startsWith(`${id}-`) || license.startsWith(`${id} `));
  if (named && !cited.includes(named)) cited.push(named);
  const pointers = cited.map(({ name, file }) => `On Debian systems, the full text of the ${name} can be found in /usr/share/common-licenses/${file}.`);
  return [kept, ...pointers].filter(Boolean).join('\n\n');
}

// SPDX expressions in the copyright format's own spelling.
const shortName = (license) => license.replace(/ OR /g, ' or ').replace(/ AND /g, ' and ')
  .replace(/ WITH (\S+)-exception\b/g, ' with $1 exception');

/** A field whose first line is `first` and whose further lines are `body`, in control-file form. */
function field(label, first, body = []) {
  const lines = body.map((line) => (line.trim() === '' ? ' .' : ` ${line.trimEnd()}`));
  return [`${label}: ${first}`.trimEnd(), ...lines].join('\n');
}

/**
 * The components the program carries, one paragraph per set of files: the
 * components that share files (a decoder and its build) share a paragraph
 * and give all their licences. In the order the mentions come, so a
 * folder's own paragraph comes before those of the files inside it, as the
 * format's "last match wins" needs.
 */
function filesParagraphs(mentions) {
  const groups = new Map();
  const addNew = (list, items) => { for (const item of items) if (!list.includes(item)) list.push(item); };
  for (const mention of mentions) {
    if (!mention.files?.length) continue;
    const key = mention.files.join(' ');
    if (!groups.has(key)) groups.set(key, { files: mention.files, components: [], licenses: [], holders: [], texts: [] });
    const group = groups.get(key);
    const text = copyrightText(mention);
    addNew(group.components, [mention.component]);
    addNew(group.licenses, [shortName(mention.license)]);
    addNew(group.holders, mention.holders?.length ? holdersOf(mention.holders.map((line) => `Copyright ${line}`).join('\n')) : holdersOf(text));
    addNew(group.texts, [text]);
  }
  return [...groups.values()].map((group) => {
    const holders = group.holders.length ? group.holders : [`the authors of ${group.components[0]}`];
    return [
      field('Files', group.files.join(' ')),
      field('Copyright', holders[0], holders.slice(1)),
      field('License', group.licenses.join(' and '), group.texts.join('\n\n').split('\n')),
      field('Comment', group.components.join('; ')),
    ].join('\n');
  });
}

/** The whole copyright file. `product`: `{ name, contact, source, holder }`. */
export function copyrightFile(mentions, { name, contact, source, holder }) {
  const header = [
    field('Format', FORMAT),
    field('Upstream-Name', name),
    field('Upstream-Contact', contact),
    field('Source', source),
    field('Comment', '', [
      `${name} carries the components below in its program file: the JavaScript`,
      'packages and data of its editor and books, and the libraries compiled into',
      'it. The libraries it links come in packages of their own, with their own',
      'copyright files.',
    ]),
  ].join('\n');
  const own = [field('Files', '*'), field('Copyright', holder), field('License', OWN_LICENSE)].join('\n');
  const ownLicense = field('License', OWN_LICENSE, [
    `${name} is proprietary software of ${holder}, who reserve all rights to it.`,
    'The components below come with it under their own licences.',
  ]);
  return `${[header, own, ...filesParagraphs(mentions), ownLicense].join('\n\n')}\n`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: { name: { type: 'string' }, contact: { type: 'string' }, source: { type: 'string' }, holder: { type: 'string' } },
  });
  const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
  try {
    if (positionals.length !== 1 || Object.keys(values).length !== 4) {
      throw new Error('usage: copyright.mjs OUTPUT --name N --contact C --source URL --holder H');
    }
    mkdirSync(dirname(resolve(positionals[0])), { recursive: true });
    writeFileSync(positionals[0], copyrightFile(collectMentions(root), values));
  } catch (error) {
    console.error(`copyright: ${error.message}`);
    process.exit(1);
  }
}
