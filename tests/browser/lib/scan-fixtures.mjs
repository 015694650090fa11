// Scanned pages stored the way scanners and PDF tools store them, made on
// the spot from Debian's tools so no binary fixture lives in the repo: a
// CCITT G4 scan through libtiff's tiff2pdf, a JPEG 2000 scan through
// OpenJPEG's opj_compress, and a JBIG2 scan (a G4-coded JBIG2 generic
// region, since Debian has no JBIG2 encoder). Each page carries lines of
// text and a rule in its upper third and nothing below, so a page that
// comes out blank is told from a drawn one on its pixels.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, PDFName, concatTransformationMatrix, drawObject, popGraphicsState, pushGraphicsState } from 'pdf-lib';

// A Letter page scanned at 100 dpi.
export const SCAN_SIZE = [850, 1100];
/** Where a scan's ink is, as fractions of the page: [left, top, right, bottom]. */
export const SCAN_INK = [0.09, 0.09, 0.91, 0.31];

function withFolder(make) {
  const folder = mkdtempSync(join(tmpdir(), 'vellumo-scan-'));
  try {
    return make(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function drawPage(folder) {
  const [width, height] = SCAN_SIZE;
  const path = join(folder, 'page.png');
  execFileSync('convert', [
    '-size', `${width}x${height}`, 'xc:white', '-fill', 'black', '-font', 'DejaVu-Sans',
    '-pointsize', '40', '-draw', "text 80,150 'Scanned page'",
    '-pointsize', '22', '-draw', "text 80,230 'The quick brown fox jumps over the lazy dog.'",
    '-draw', "text 80,270 'Pack my box with five dozen liquor jugs.'",
    '-draw', 'rectangle 80,320 770,330',
    path,
  ]);
  return path;
}

/** The page as a one-strip bilevel TIFF coded with CCITT G4. */
function g4Tiff(folder) {
  const path = join(folder, 'scan.tiff');
  execFileSync('convert', [
    drawPage(folder), '-threshold', '50%', '-type', 'bilevel', '-compress', 'Group4',
    '-define', `tiff:rows-per-strip=${SCAN_SIZE[1]}`, '-units', 'PixelsPerInch', '-density', '100', path,
  ]);
  return path;
}

/** A CCITT G4 scan, as tiff2pdf writes one (the G4 data passed through). */
export function ccittScan() {
  return withFolder((folder) => {
    const pdf = join(folder, 'scan.pdf');
    execFileSync('tiff2pdf', ['-o', pdf, g4Tiff(folder)]);
    return readFileSync(pdf);
  });
}

/** A one-page Letter PDF showing an image XObject of `bytes` over the whole page. */
async function pdfWithImage(bytes, dictionary) {
  const pdf = await PDFDocument.create();
  const page = pdf.addPage([612, 792]);
  const [width, height] = SCAN_SIZE;
  const image = pdf.context.stream(bytes, {
    Type: 'XObject', Subtype: 'Image', Width: width, Height: height, ...dictionary,
  });
  const ref = pdf.context.register(image);
  page.node.setXObject(PDFName.of('Scan'), ref);
  page.pushOperators(pushGraphicsState(), concatTransformationMatrix(612, 0, 0, 792, 0, 0), drawObject('Scan'), popGraphicsState());
  return Buffer.from(await pdf.save({ useObjectStreams: false }));
}

/** A greyscale JPEG 2000 scan. */
export function jpeg2000Scan() {
  const codestream = withFolder((folder) => {
    const grey = join(folder, 'page.pgm');
    const jp2 = join(folder, 'page.jp2');
    execFileSync('convert', [drawPage(folder), '-colorspace', 'Gray', '-depth', '8', grey]);
    execFileSync('opj_compress', ['-i', grey, '-o', jp2, '-r', '40'], { stdio: 'ignore' });
    return readFileSync(jp2);
  });
  // JPEG 2000 carries its own colour space and depth.
  return pdfWithImage(codestream, { Filter: 'JPXDecode' });
}

/** The data of the single strip of a TIFF file. */
function tiffStrip(tiff) {
  const little = tiff.toString('latin1', 0, 2) === 'II';
  const u16 = (at) => (little ? tiff.readUInt16LE(at) : tiff.readUInt16BE(at));
  const u32 = (at) => (little ? tiff.readUInt32LE(at) : tiff.readUInt32BE(at));
  const ifd = u32(4);
  const tags = new Map();
  for (let i = 0; i < u16(ifd); i += 1) {
    const entry = ifd + 2 + i * 12;
    const type = u16(entry + 2);
    tags.set(u16(entry), type === 3 ? u16(entry + 8) : u32(entry + 8));
  }
  const STRIP_OFFSETS = 273;
  const STRIP_BYTE_COUNTS = 279;
  return tiff.subarray(tags.get(STRIP_OFFSETS), tags.get(STRIP_OFFSETS) + tags.get(STRIP_BYTE_COUNTS));
}

/** One JBIG2 segment of an embedded stream, on page 1. */
function jbig2Segment(number, type, data) {
  const header = Buffer.alloc(11);
  header.writeUInt32BE(number, 0);
  header[4] = type;
  header[5] = 0; // refers to no other segment
  header[6] = 1; // page 1
  header.writeUInt32BE(data.length, 7);
  return Buffer.concat([header, data]);
}

/**
 * A JBIG2 scan: a page information segment, one immediate lossless generic
 * region coded with MMR (which is CCITT G4) and the end of the page, as the
 * embedded stream a PDF holds.
 */
export function jbig2Scan() {
  const [width, height] = SCAN_SIZE;
  const mmr = withFolder((folder) => tiffStrip(readFileSync(g4Tiff(folder))));
  const pageInfo = Buffer.alloc(19);
  pageInfo.writeUInt32BE(width, 0);
  pageInfo.writeUInt32BE(height, 4);
  pageInfo[16] = 0x01; // eventually lossless
  const region = Buffer.alloc(18);
  region.writeUInt32BE(width, 0);
  region.writeUInt32BE(height, 4);
  region[17] = 0x01; // MMR coding
  const PAGE_INFORMATION = 48;
  const IMMEDIATE_LOSSLESS_GENERIC_REGION = 39;
  const END_OF_PAGE = 49;
  const stream = Buffer.concat([
    jbig2Segment(0, PAGE_INFORMATION, pageInfo),
    jbig2Segment(1, IMMEDIATE_LOSSLESS_GENERIC_REGION, Buffer.concat([region, mmr])),
    jbig2Segment(2, END_OF_PAGE, Buffer.alloc(0)),
  ]);
  return pdfWithImage(stream, { Filter: 'JBIG2Decode', ColorSpace: 'DeviceGray', BitsPerComponent: 1 });
}
