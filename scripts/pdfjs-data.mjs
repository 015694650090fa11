// The data PDF.js needs beside its code, which the editor serves at
// /pdfjs/: WebAssembly decoders (JBIG2, CCITT, JPEG 2000, colour
// management), CMaps for CID fonts, the standard fonts for PDFs that do not
// embed theirs, and a CMYK colour profile. The web build copies these files;
// the open-source list names the licences that come with them.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export const FOLDERS = ['wasm', 'cmaps', 'standard_fonts', 'iccs'];

// Left out: QuickJS, which runs scripts inside PDFs (the editor never
// does). The decoders' JavaScript builds stay: WebKitGTK refuses the
// OpenJPEG WebAssembly build (it uses relaxed SIMD) and PDF.js falls back.
const LEFT_OUT = /^quickjs-eval\./;
const LICENCE = /^LICENSE/;

// The component each licence file that comes with the data is about, the
// licence's name as describeLicense takes it, and the files it covers.
const COMPONENTS = {
  'cmaps/LICENSE': ['Adobe CMaps', 'BSD-3-Clause', 'cmaps/*'],
  'wasm/LICENSE_JBIG2': ['PDFium JBIG2 and CCITT decoder', 'BSD-3-Clause', 'wasm/jbig2*'],
  'wasm/LICENSE_PDFJS_JBIG2': ['PDF.js JBIG2 decoder build', 'Apache-2.0', 'wasm/jbig2*'],
  'wasm/LICENSE_OPENJPEG': ['OpenJPEG', 'BSD-2-Clause', 'wasm/openjpeg*'],
  'wasm/LICENSE_PDFJS_OPENJPEG': ['PDF.js OpenJPEG decoder build', 'BSD-2-Clause', 'wasm/openjpeg*'],
  'wasm/LICENSE_QCMS': ['qcms', 'MIT', 'wasm/qcms*'],
  'wasm/LICENSE_PDFJS_QCMS': ['PDF.js qcms build', 'MIT', 'wasm/qcms*'],
  'standard_fonts/LICENSE_FOXIT': ['Foxit standard fonts', 'BSD-3-Clause', 'standard_fonts/Foxit*'],
  'standard_fonts/LICENSE_LIBERATION': ['Liberation fonts', 'GPL-2 with Font exception', 'standard_fonts/Liberation*'],
  'iccs/LICENSE': ['CGATS001Compat colour profile', 'CC0-1.0', 'iccs/*'],
};

function listed(pdfjsDir) {
  return FOLDERS.flatMap((folder) => readdirSync(join(pdfjsDir, folder)).sort().map((name) => ({
    path: `${folder}/${name}`,
    name,
    file: join(pdfjsDir, folder, name),
  })));
}

/** The files to serve, as `{ path, file }` with `path` relative to /pdfjs/. */
export function dataFiles(pdfjsDir) {
  return listed(pdfjsDir).filter(({ name }) => !LEFT_OUT.test(name) && !LICENCE.test(name));
}

/**
 * The licences that come with the served data, as `{ component, licence,
 * text, files }`, `files` a pattern relative to the pdfjs-dist folder.
 */
export function dataLicences(pdfjsDir) {
  return listed(pdfjsDir).filter(({ name }) => LICENCE.test(name)).map(({ path, file }) => {
    if (!COMPONENTS[path]) throw new Error(`pdfjs-dist ships a licence file not yet named here: ${path}`);
    const [component, licence, files] = COMPONENTS[path];
    return { component, licence, text: readFileSync(file, 'utf8'), files };
  });
}
