// PDF files for the import tests, made on the spot with pdf-lib (and qpdf
// for the password-protected one), so no binary fixture lives in the repo.
import {
  PDFDocument, PDFName, StandardFonts, concatTransformationMatrix, degrees, drawObject, popGraphicsState, pushGraphicsState, rgb,
} from 'pdf-lib';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const LETTER = [612, 792];
export const A4_LANDSCAPE = [842, 595];

/**
 * A PDF with one page per size, each showing its page number. Only a dark
 * square is painted near the top left corner; the rest has no background.
 */
export async function makePdf(sizes, { rotate = 0 } = {}) {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  sizes.forEach(([width, height], index) => {
    const page = pdf.addPage([width, height]);
    if (rotate) page.setRotation(degrees(rotate));
    page.drawRectangle({ x: 20, y: height - 120, width: 100, height: 100, color: rgb(0.1, 0.1, 0.3) });
    page.drawText(`Page ${index + 1}`, { x: 40, y: height / 2, size: 48, font, color: rgb(0.2, 0.2, 0.2) });
  });
  return Buffer.from(await pdf.save());
}

/** Where `bandedPdf` paints page `index`'s bar: [top, bottom] as fractions of the page height. */
export const bandOf = (index) => [0.1 + 0.13 * index, 0.16 + 0.13 * index];

/** A PDF with one page per size, each with a dark bar across it at its own height (`bandOf`). */
export async function bandedPdf(sizes) {
  const pdf = await PDFDocument.create();
  sizes.forEach(([width, height], index) => {
    const [top, bottom] = bandOf(index);
    pdf.addPage([width, height]).drawRectangle({
      x: 0, y: height * (1 - bottom), width, height: height * (bottom - top), color: rgb(0.1, 0.1, 0.3),
    });
  });
  return Buffer.from(await pdf.save());
}

/** A three-page PDF. */
export function brochure() {
  return makePdf([LETTER, LETTER, LETTER]);
}

/** A PDF that opens only with a password, encrypted by qpdf. */
export async function encryptedPdf() {
  const folder = mkdtempSync(join(tmpdir(), 'vellumo-pdf-'));
  try {
    const plain = join(folder, 'plain.pdf');
    const locked = join(folder, 'locked.pdf');
    writeFileSync(plain, await makePdf([LETTER]));
    execFileSync('qpdf', ['--encrypt', 'reader-secret', 'owner-secret', '256', '--', plain, locked]);
    return readFileSync(locked);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The start of a real PDF cut off in the middle: a PDF header with no usable body. */
export async function damagedPdf() {
  const whole = await makePdf([LETTER]);
  const cut = Buffer.from(whole.subarray(0, 40));
  return Buffer.concat([cut, Buffer.from('\n%% garbage, not an object\n')]);
}

/** A PDF whose page list is empty. */
export async function pagelessPdf() {
  // pdf-lib adds a blank page to an empty document unless told not to.
  return Buffer.from(await (await PDFDocument.create()).save({ addDefaultPage: false }));
}

/**
 * A page with a heading and, below it, a JPEG image whose data is not a
 * JPEG: the image cannot be decoded, the rest of the page can.
 */
export async function brokenImagePdf() {
  const pdf = await PDFDocument.create();
  const page = pdf.addPage(LETTER);
  const font = await pdf.embedFont(StandardFonts.HelveticaBold);
  page.drawText('Photo below', { x: 60, y: 620, size: 60, font, color: rgb(0, 0, 0) });
  const image = pdf.context.register(pdf.context.stream(Buffer.alloc(4000, 0x5a), {
    Type: 'XObject', Subtype: 'Image', Width: 400, Height: 300, ColorSpace: 'DeviceRGB', BitsPerComponent: 8, Filter: 'DCTDecode',
  }));
  page.node.setXObject(PDFName.of('Photo'), image);
  page.pushOperators(pushGraphicsState(), concatTransformationMatrix(400, 0, 0, 300, 100, 100), drawObject('Photo'), popGraphicsState());
  return Buffer.from(await pdf.save());
}

/**
 * One page of a million and a half filled squares: small on disk, many
 * seconds to draw, for cancelling an import in the middle of a page.
 */
export async function slowPdf() {
  const pdf = await PDFDocument.create();
  const page = pdf.addPage(LETTER);
  const content = '0.1 g 100 100 400 400 re f\n'.repeat(1_500_000);
  page.node.set(PDFName.of('Contents'), pdf.context.register(pdf.context.flateStream(content)));
  return Buffer.from(await pdf.save());
}

/**
 * A page with a JPEG photo of two halves, red on the left and blue on the
 * right, over the middle of the page (PHOTO_LEFT and PHOTO_RIGHT).
 */
export async function photoPdf() {
  const jpeg = execFileSync('convert', ['-size', '200x300', 'xc:#d02020', 'xc:#2040d0', '+append', '-quality', '90', 'jpg:-']);
  const pdf = await PDFDocument.create();
  const page = pdf.addPage(LETTER);
  page.drawImage(await pdf.embedJpg(jpeg), { x: 106, y: 246, width: 400, height: 300 });
  return Buffer.from(await pdf.save());
}
/** Where the photo's halves are, as fractions of the page: [left, top, right, bottom]. */
export const PHOTO_LEFT = [0.2, 0.35, 0.45, 0.65];
export const PHOTO_RIGHT = [0.55, 0.35, 0.8, 0.65];
