// PDFs whose one line of text needs each kind of font PDF.js handles
// differently: a standard font the PDF does not embed (PDF.js's own font
// data), an embedded TrueType font, a CID font with Identity encoding (as
// pdf-lib embeds every font), a CID font with a predefined CMap (PDF.js's
// CMap data) and a Type3 font drawn by content streams. DejaVu Sans stands
// in for the embedded fonts. The text sits in the band FONT_INK of a Letter
// page; nothing else is drawn. And a PDF of the two standard fonts real
// forms and reports leave out most, Courier-Bold and ZapfDingbats, as
// generators and office suites write them and in form fields.
import fontkit from '@pdf-lib/fontkit';
import { readFileSync } from 'node:fs';
import { PDFBool, PDFDocument, PDFName, PDFString, StandardFonts, rgb } from 'pdf-lib';

const DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const TEXT = 'Vellumo 123';
const SIZE = 60;
const [X, Y] = [60, 620];
/** Where the text is, as fractions of the page: [left, top, right, bottom]. */
export const FONT_INK = [0.05, 0.12, 0.95, 0.28];
/** Where the standard-fonts PDF puts its dingbats. */
export const DINGBAT_INK = [0.05, 0.37, 0.95, 0.5];
const DINGBAT_Y = 420;

async function letterPage() {
  const pdf = await PDFDocument.create();
  return { pdf, page: pdf.addPage([612, 792]) };
}

/** Shows the text with the font dictionary `font` (a registered reference) and the given text operand. */
async function showWith(pdf, page, font, operand) {
  page.node.setFontDictionary(PDFName.of('F1'), font);
  const content = pdf.context.stream(`BT /F1 ${SIZE} Tf ${X} ${Y} Td ${operand} Tj ET`);
  page.node.set(PDFName.of('Contents'), pdf.context.register(content));
  return Buffer.from(await pdf.save({ useObjectStreams: false }));
}

function fontFile(pdf) {
  const bytes = readFileSync(DEJAVU);
  return pdf.context.register(pdf.context.flateStream(bytes, { Length1: bytes.length }));
}

function descriptor(pdf, name) {
  return pdf.context.register(pdf.context.obj({
    Type: 'FontDescriptor', FontName: name, Flags: 32, FontBBox: [-1021, -463, 1793, 1232],
    ItalicAngle: 0, Ascent: 928, Descent: -236, CapHeight: 729, StemV: 80, FontFile2: fontFile(pdf),
  }));
}

/** Helvetica, not embedded. */
export async function standardFontPdf() {
  const { pdf, page } = await letterPage();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  page.drawText(TEXT, { x: X, y: Y, size: SIZE, font, color: rgb(0, 0, 0) });
  return Buffer.from(await pdf.save());
}

/** A simple TrueType font with WinAnsi encoding, embedded whole. */
export async function trueTypePdf() {
  const { pdf, page } = await letterPage();
  const metrics = fontkit.create(readFileSync(DEJAVU));
  const widths = [];
  for (let code = 32; code <= 126; code += 1) {
    widths.push(Math.round((metrics.glyphForCodePoint(code).advanceWidth * 1000) / metrics.unitsPerEm));
  }
  const font = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'TrueType', BaseFont: 'DejaVuSans', FirstChar: 32, LastChar: 126,
    Widths: widths, Encoding: 'WinAnsiEncoding', FontDescriptor: descriptor(pdf, 'DejaVuSans'),
  }));
  return showWith(pdf, page, font, `(${TEXT})`);
}

/** A Type0 font with a CIDFontType2 descendant and Identity-H encoding, as pdf-lib embeds fonts. */
export async function cidIdentityPdf() {
  const { pdf, page } = await letterPage();
  pdf.registerFontkit(fontkit);
  const font = await pdf.embedFont(readFileSync(DEJAVU), { subset: true });
  page.drawText(TEXT, { x: X, y: Y, size: SIZE, font, color: rgb(0, 0, 0) });
  return Buffer.from(await pdf.save());
}

/**
 * A Type0 font whose codes go through the predefined CMap UniGB-UCS2-H to
 * Adobe-GB1 CIDs: without the CMap data nothing of the text is drawn.
 */
export async function cidCmapPdf() {
  const { pdf, page } = await letterPage();
  const descendant = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'CIDFontType2', BaseFont: 'DejaVuSans',
    CIDSystemInfo: { Registry: PDFString.of('Adobe'), Ordering: PDFString.of('GB1'), Supplement: 2 },
    FontDescriptor: descriptor(pdf, 'DejaVuSans'), DW: 600, CIDToGIDMap: 'Identity',
  }));
  const font = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'Type0', BaseFont: 'DejaVuSans', Encoding: 'UniGB-UCS2-H', DescendantFonts: [descendant],
  }));
  const hex = [...TEXT].map((c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('');
  return showWith(pdf, page, font, `<${hex}>`);
}

/** A Type3 font of one glyph, a filled square, shown four times. */
export async function type3Pdf() {
  const { pdf, page } = await letterPage();
  const square = pdf.context.register(pdf.context.stream('1000 0 0 0 800 800 d1\n0 0 800 800 re f'));
  const font = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'Type3', FontBBox: [0, 0, 800, 800], FontMatrix: [0.001, 0, 0, 0.001, 0, 0],
    CharProcs: { square }, Encoding: { Type: 'Encoding', Differences: [65, 'square'] },
    FirstChar: 65, LastChar: 65, Widths: [1000], Resources: {},
  }));
  return showWith(pdf, page, font, '(AAAA)');
}

/**
 * Three pages of Courier-Bold (in FONT_INK) and ZapfDingbats (in
 * DINGBAT_INK), neither embedded: as pdf-lib writes them; as office suites
 * do, with a descriptor and widths, the dingbats by a Differences encoding;
 * and as a form, a text field in Courier-Bold left for the viewer to draw
 * (no appearance, NeedAppearances) above check boxes in ZapfDingbats.
 */
export async function standardFontsPdf() {
  const pdf = await PDFDocument.create();
  const courier = await pdf.embedFont(StandardFonts.CourierBold);
  const dingbats = await pdf.embedFont(StandardFonts.ZapfDingbats);

  const generated = pdf.addPage([612, 792]);
  generated.drawText('Vellumo 123', { x: X, y: Y, size: SIZE, font: courier });
  generated.drawText('\u2701\u2702\u2703\u2704\u2706', { x: X, y: DINGBAT_Y, size: SIZE, font: dingbats });

  const office = pdf.addPage([612, 792]);
  const widths = Array.from({ length: 95 }, () => 600);
  const officeCourier = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'Type1', BaseFont: 'Courier-Bold', FirstChar: 32, LastChar: 126, Widths: widths,
    Encoding: 'WinAnsiEncoding',
    FontDescriptor: pdf.context.register(pdf.context.obj({
      Type: 'FontDescriptor', FontName: 'Courier-Bold', Flags: 33, FontBBox: [-113, -250, 749, 801],
      ItalicAngle: 0, Ascent: 629, Descent: -157, CapHeight: 562, StemV: 106,
    })),
  }));
  const officeDingbats = pdf.context.register(pdf.context.obj({
    Type: 'Font', Subtype: 'Type1', BaseFont: 'ZapfDingbats',
    Encoding: pdf.context.obj({ Type: 'Encoding', Differences: [65, 'a1', 'a2', 'a202', 'a3', 'a4'] }),
  }));
  office.node.setFontDictionary(PDFName.of('F1'), officeCourier);
  office.node.setFontDictionary(PDFName.of('F2'), officeDingbats);
  office.node.set(PDFName.of('Contents'), pdf.context.register(pdf.context.stream(
    `BT /F1 ${SIZE} Tf ${X} ${Y} Td (Vellumo 123) Tj ET BT /F2 ${SIZE} Tf ${X} ${DINGBAT_Y} Td (ABCDE) Tj ET`,
  )));

  const formPage = pdf.addPage([612, 792]);
  const form = pdf.getForm();
  const name = form.createTextField('name');
  name.setText('Vellumo 123');
  name.addToPage(formPage, { x: X, y: Y - 10, width: 480, height: SIZE + 20, borderWidth: 0, font: courier });
  name.setFontSize(SIZE);
  for (let i = 0; i < 5; i += 1) {
    const box = form.createCheckBox(`agree ${i}`);
    box.addToPage(formPage, { x: X + i * 90, y: DINGBAT_Y - 5, width: SIZE, height: SIZE, borderWidth: 0 });
    box.check();
  }
  form.updateFieldAppearances(courier);
  name.acroField.getWidgets().forEach((widget) => widget.dict.delete(PDFName.of('AP')));
  form.acroForm.dict.set(PDFName.of('NeedAppearances'), PDFBool.True);
  return Buffer.from(await pdf.save({ updateFieldAppearances: false }));
}
