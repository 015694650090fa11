// Licence names: Debian short names and npm `license` fields mapped to SPDX
// identifiers and the full names the open-source dialog shows.

// SPDX id -> full name. Anything not listed keeps its id as its name.
const FULL_NAMES = {
  'MIT': 'MIT License',
  'Apache-2.0': 'Apache License 2.0',
  'BSD-2-Clause': 'BSD 2-Clause License',
  'BSD-3-Clause': 'BSD 3-Clause License',
  'BSD-2-Clause-Patent': 'BSD-2-Clause Plus Patent License',
  'BSD-4-Clause': 'BSD 4-Clause License',
  'BSL-1.0': 'Boost Software License 1.0',
  'AFL-2.0': 'Academic Free License v2.0',
  'ISC': 'ISC License',
  'Zlib': 'zlib License',
  'MPL-1.1': 'Mozilla Public License 1.1',
  'MPL-2.0': 'Mozilla Public License 2.0',
  'Unicode-3.0': 'Unicode License v3',
  'Unicode-DFS-2016': 'Unicode License Agreement – Data Files and Software (2016)',
  'ICU': 'ICU License',
  'OFL-1.1': 'SIL Open Font License 1.1',
  'CC0-1.0': 'Creative Commons Zero v1.0 Universal',
  'CC-BY-SA-3.0': 'Creative Commons Attribution Share Alike 3.0',
  'CC-BY-SA-4.0': 'Creative Commons Attribution Share Alike 4.0',
  'bzip2-1.0.6': 'bzip2 and libbzip2 License v1.0.6',
  'FSFAP': 'FSF All Permissive License',
  'X11': 'X11 License',
  'ZPL-2.1': 'Zope Public License 2.1',
  'AFL-2.1': 'Academic Free License v2.1',
  'LGPL-2.0-only': 'GNU Library General Public License v2 only',
  'LGPL-2.0-or-later': 'GNU Library General Public License v2 or later',
  'LGPL-2.1-only': 'GNU Lesser General Public License v2.1 only',
  'LGPL-2.1-or-later': 'GNU Lesser General Public License v2.1 or later',
  'LGPL-3.0-only': 'GNU Lesser General Public License v3.0 only',
  'LGPL-3.0-or-later': 'GNU Lesser General Public License v3.0 or later',
  'GPL-2.0-only': 'GNU General Public License v2.0 only',
  'GPL-2.0-or-later': 'GNU General Public License v2.0 or later',
  'GPL-3.0-only': 'GNU General Public License v3.0 only',
  'GPL-3.0-or-later': 'GNU General Public License v3.0 or later',
  'LicenseRef-public-domain': 'Public domain',
};

// Debian short names whose SPDX form differs by more than letter case.
const DEBIAN_ALIASES = {
  'expat': 'MIT',
  'bsd-2-clause': 'BSD-2-Clause',
  'bsd-3-clause': 'BSD-3-Clause',
  'zlib': 'Zlib',
  'public-domain': 'LicenseRef-public-domain',
  'lgpl-2': 'LGPL-2.0', 'gpl-2': 'GPL-2.0', 'lgpl-3': 'LGPL-3.0', 'gpl-3': 'GPL-3.0', 'lgpl-2.1': 'LGPL-2.1',
};

const KNOWN_IDS = new Map(Object.keys(FULL_NAMES).map((id) => [id.toLowerCase(), id]));

// Debian names one holder's variant of a licence with a suffix
// ("BSD-3-clause-google"); its SPDX id is the family's.
function familyOf(id) {
  const lower = id.toLowerCase();
  const families = [...Object.keys(DEBIAN_ALIASES), ...KNOWN_IDS.keys()].sort((a, b) => b.length - a.length);
  const family = families.find((key) => lower.startsWith(`${key}-`));
  if (!family) return null;
  return DEBIAN_ALIASES[family] ?? KNOWN_IDS.get(family);
}

/** Maps one licence name (Debian short name or SPDX id) to `{ license, name }`. */
export function describeLicense(shortName) {
  let base = shortName.trim();
  let exception = '';
  const withMatch = /^(.*?)\s+with\s+(.+?)(?:\s+exception)?$/i.exec(base);
  if (withMatch) [, base, exception] = withMatch;
  const orLater = base.endsWith('+');
  if (orLater) base = base.slice(0, -1);
  let id = DEBIAN_ALIASES[base.toLowerCase()] ?? KNOWN_IDS.get(base.toLowerCase()) ?? base;
  // The GNU licences carry "only" or "or later" in their SPDX ids.
  if (/^L?GPL-\d\.\d$/.test(id)) id += orLater ? '-or-later' : '-only';
  else if (orLater) id += '+';
  if (!KNOWN_IDS.has(id.toLowerCase()) && !/^L?GPL-/.test(id) && !id.endsWith('+')) {
    id = KNOWN_IDS.get(id.toLowerCase()) ?? familyOf(id) ?? `LicenseRef-${id.replace(/[^A-Za-z0-9.-]+/g, '-')}`;
  }
  let name = FULL_NAMES[id] ?? (id.startsWith('LicenseRef-') ? shortName.replace(/\s+with\s+.*$/i, '') : id);
  if (exception) {
    id = `${id} WITH ${exception.replace(/\s+/g, '-')}-exception`;
    name = `${name} with ${exception} exception`;
  }
  return { license: id, name };
}

/** Splits a licence expression ("A or B", "A and B, C") into its names. */
export function splitExpression(expression) {
  return expression
    .split(/\s*,\s*|\s+(?:or|and)\s+/i)
    .map((part) => part.replace(/^\(|\)$/g, '').trim())
    .filter(Boolean);
}

// Phrases by which a licence text names itself, for texts that come without
// a machine-readable licence name (free-form copyright files).
const SIGNATURES = [
  ['Apache-2.0', /Apache\s+License,?\s+Version\s+2\.0/i],
  ['MPL-2.0', /Mozilla\s+Public\s+License,?\s+(?:\(MPL\)\s+)?(?:v\.?|version)\s*2\.0/i],
  ['MPL-1.1', /Mozilla\s+Public\s+License,?\s+(?:\(MPL\)\s+)?(?:v\.?|version)\s*1\.1/i],
  ['LGPL-2.1-only', /Lesser\s+General\s+Public\s+License[\s\S]{0,80}?version\s+2\.1/i],
  ['LGPL-2.0-only', /Library\s+General\s+Public\s+License[\s\S]{0,80}?version\s+2/i],
  ['GPL-2.0-only', /(?<!Lesser\s+|Library\s+)General\s+Public\s+License(?!\s+\(LGPL\))[\s\S]{0,80}?version\s+2(?!\.1)/i],
  ['GPL-3.0-only', /(?<!Lesser\s+|Library\s+)General\s+Public\s+License(?!\s+\(LGPL\))[\s\S]{0,80}?version\s+3/i],
  ['MIT', /Permission\s+is\s+hereby\s+granted,\s+free\s+of\s+charge/i],
  ['Zlib', /This\s+software\s+is\s+provided\s+'as-is'/i],
  ['BSD-3-Clause', /Neither\s+the\s+name\s+of/i],
  ['ISC', /Permission\s+to\s+use,\s+copy,\s+modify,\s+and(?:\/or)?\s+distribute\s+this\s+software\s+for\s+any\s+purpose/i],
];

/** Names a free-form licence text by the licences it cites; several become an "OR" expression. */
export function identifyText(text) {
  const ids = SIGNATURES.filter(([, pattern]) => pattern.test(text)).map(([id]) => id);
  if (ids.length === 0) return { license: 'LicenseRef-see-text', name: 'License terms in the text' };
  return { license: ids.join(' OR '), name: ids.map((id) => FULL_NAMES[id] ?? id).join(' or ') };
}

/**
 * The holders a text names in its "Copyright (c) 2020 Someone. All rights
 * reserved." lines, as "2020 Someone". A line counts when "Copyright" comes
 * with a year or a (c) sign; a licence's own talk of "copyright holders" and
 * its "<year> <name>" placeholders do not.
 */
export function holdersOf(text) {
  const holders = [];
  for (const line of text.split('\n')) {
    const match = /copyright\s*:?\s*(?:(?:\(c\)|©)(?!\s*[<[])\s*(.+)|(\d{4}.*))$/i.exec(line);
    if (!match) continue;
    const holder = (match[1] ?? match[2]).replace(/\s*All rights reserved.*$/i, '').replace(/[\s,]+$/, '');
    if (holder && !holders.includes(holder)) holders.push(holder);
  }
  return holders;
}
