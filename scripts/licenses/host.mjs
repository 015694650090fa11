// The native libraries the host links, found from the pkg-config modules and
// CMake packages that host/CMakeLists.txt links into the program (that file
// exists before anything is built), mapped to their Debian packages.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';

// Display names for the Debian source packages whose names are not the
// project's own; the rest keep their source name.
const DISPLAY_NAMES = {
  'webkit2gtk': 'WebKitGTK',
  'gtk+3.0': 'GTK',
  'glib2.0': 'GLib',
  'pango1.0': 'Pango',
  'harfbuzz': 'HarfBuzz',
  'gdk-pixbuf': 'GdkPixbuf',
  'libsoup3': 'libsoup',
  'at-spi2-core': 'ATK',
  'brotli': 'Brotli',
  'icu': 'ICU',
  'nlohmann-json3': 'nlohmann-json',
};

const stripComments = (text) => text.replace(/#[^\n]*/g, '');

/**
 * Reads which link dependencies the program itself uses. Targets whose names
 * say test or bench are skipped: their libraries never ship.
 * Returns `{ modules: [pkg-config module], cmakePackages: [CMake package] }`.
 */
export function hostLinkDependencies(cmakeText) {
  const text = stripComments(cmakeText);
  const groups = new Map();
  for (const [, args] of text.matchAll(/pkg_(?:check_modules|search_module)\s*\(([^)]*)\)/gi)) {
    const [variable, ...rest] = args.trim().split(/\s+/);
    const modules = rest.filter((word) => !/^(REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH)$/.test(word));
    groups.set(variable, modules.map((module) => module.replace(/[<>=].*$/, '')));
  }
  const packages = [...text.matchAll(/find_package\s*\(\s*([A-Za-z0-9_]+)/gi)].map((match) => match[1]);
  let linked = '';
  for (const [, target, args] of text.matchAll(/target_link_libraries\s*\(\s*([^\s)]+)([^)]*)\)/gi)) {
    if (!/test|bench/i.test(target)) linked += ` ${args}`;
  }
  const modules = [];
  for (const [variable, list] of groups) {
    const used = linked.includes(`PkgConfig::${variable}`) || new RegExp(`\\$\\{${variable}_(?:LINK_)?LIBRARIES\\}`).test(linked);
    if (used) for (const module of list) if (!modules.includes(module)) modules.push(module);
  }
  const cmakePackages = packages.filter((name) => linked.includes(`${name}::`));
  return { modules, cmakePackages };
}

const run = (command, args) => execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();

// dpkg -S fails when any pattern is unowned but still prints the rest.
function dpkgSearch(patterns) {
  let output;
  try {
    output = run('dpkg', ['-S', ...patterns]);
  } catch (error) {
    output = String(error.stdout ?? '');
  }
  return output.split('\n').filter((line) => line.includes(': '));
}

/** The real system: pkg-config, dpkg and /usr/share/doc. Tests pass their own. */
export const debianSystem = {
  linkLibraries(modules) {
    if (modules.length === 0) return { names: [], dirs: [] };
    const flags = run('pkg-config', ['--libs', ...modules]).split(/\s+/);
    const dirs = flags.filter((flag) => flag.startsWith('-L')).map((flag) => flag.slice(2));
    for (const module of modules) dirs.push(run('pkg-config', ['--variable=libdir', module]));
    const multiarch = run('gcc', ['-dumpmachine']);
    dirs.push(`/usr/lib/${multiarch}`, '/usr/lib', `/lib/${multiarch}`);
    const names = flags.filter((flag) => flag.startsWith('-l')).map((flag) => flag.slice(2));
    return { names: [...new Set(names)], dirs: [...new Set(dirs)] };
  },
  libraryFile(name, dirs) {
    for (const dir of dirs) {
      const file = join(dir, `lib${name}.so`);
      if (existsSync(file)) return realpathSync(file);
    }
    return null;
  },
  /**
   * The binary packages owning library files, as a Map from path to package,
   * in one dpkg call (each call reads dpkg's whole file database).
   */
  owners(paths) {
    // With merged /usr, dpkg may know a library under /lib rather than /usr/lib.
    const spellings = new Map();
    for (const path of paths) {
      spellings.set(path, path);
      if (path.startsWith('/usr/lib')) spellings.set(path.slice(4), path);
    }
    const result = new Map();
    for (const line of dpkgSearch([...spellings.keys()])) {
      const at = line.lastIndexOf(': ');
      const original = spellings.get(line.slice(at + 2));
      if (original && !result.has(original)) result.set(original, line.slice(0, at).split(',')[0].split(':')[0].trim());
    }
    return result;
  },
  /** The binary package owning a file that matches a glob, or null. */
  owner(pattern) {
    const [line] = dpkgSearch([pattern]);
    return line ? line.slice(0, line.lastIndexOf(': ')).split(',')[0].split(':')[0].trim() : null;
  },
  /** Map from binary package to `{ source, version }` (upstream version). */
  sources(binaries) {
    const format = '${Package}\t${source:Package}\t${source:Upstream-Version}\n';
    const result = new Map();
    for (const line of run('dpkg-query', ['-W', `-f=${format}`, ...binaries]).split('\n')) {
      const [binary, source, version] = line.split('\t');
      if (binary) result.set(binary, { source, version });
    }
    return result;
  },
  copyright(binary) {
    return readFileSync(`/usr/share/doc/${binary}/copyright`, 'utf8');
  },
  /** The headers a package installs, as copyright-file patterns ("/usr/include/nlohmann/*"). */
  headers(binary) {
    const tops = new Map();
    for (const path of run('dpkg', ['-L', binary]).split('\n')) {
      const [top, ...below] = path.startsWith('/usr/include/') ? path.slice('/usr/include/'.length).split('/') : [];
      if (top) tops.set(top, tops.get(top) || below.length > 0);
    }
    return [...tops].map(([top, folder]) => `/usr/include/${top}${folder ? '/*' : ''}`);
  },
};

const cleanVersion = (version) => version.replace(/[+~.](?:dfsg|ds|repack)\d*.*$/i, '');

/**
 * The host's libraries as `[{ name, version, copyright, files }]`, one per
 * Debian source package. `files` names, as copyright-file patterns, the
 * headers of a header-only library, which the program carries compiled in;
 * it is null for a shared library, which comes in its own package. The C
 * and C++ runtimes are part of the system, not of the program, and
 * pkg-config does not name them.
 */
export function hostLibraries(cmakeText, system = debianSystem) {
  const { modules, cmakePackages } = hostLinkDependencies(cmakeText);
  const binaries = [];
  const { names, dirs } = system.linkLibraries(modules);
  const files = names.map((name) => {
    const file = system.libraryFile(name, dirs);
    if (!file) throw new Error(`the host links -l${name}, but lib${name}.so was not found in ${dirs.join(', ')}`);
    return file;
  });
  const owners = files.length ? system.owners(files) : new Map();
  for (const file of files) {
    if (!owners.has(file)) throw new Error(`no Debian package owns ${file}`);
    binaries.push(owners.get(file));
  }
  const headerOnly = new Set();
  // Header-only CMake packages (nlohmann-json) have no library file; their
  // CMake configuration file names the package. Packages with none, such as
  // Threads, belong to the C library.
  for (const name of cmakePackages) {
    const owner = system.owner(`*/${name}Config.cmake`) ?? system.owner(`*/${name.toLowerCase()}-config.cmake`);
    if (owner) {
      binaries.push(owner);
      headerOnly.add(owner);
    }
  }
  const unique = [...new Set(binaries)];
  const sources = unique.length ? system.sources(unique) : new Map();
  const bySource = new Map();
  for (const binary of unique) {
    const { source, version } = sources.get(binary) ?? {};
    if (!source) throw new Error(`dpkg-query knows no package ${binary}`);
    if (bySource.has(source)) continue;
    bySource.set(source, {
      name: DISPLAY_NAMES[source] ?? source,
      version: cleanVersion(version),
      copyright: system.copyright(binary),
      files: headerOnly.has(binary) ? system.headers(binary) : null,
    });
  }
  return [...bySource.values()];
}
