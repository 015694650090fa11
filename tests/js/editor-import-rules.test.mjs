// The import's rules that need no browser: raster and thumbnail sizes,
// whether an image file is whole, and the import's messages: why a file
// cannot be used, and the warning about damaged pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { rasterSize, thumbSize } from '../../web/editor/raster.js';
import { isWholeImage } from '../../web/editor/image-check.js';
import {
  REASONS, damagedPagesMessage, imageBytesReason, pdfOpenReason, readFailureReason, skippedMessage, undecodableReason,
  unreadExtrasMessage, unreadableMessage,
} from '../../web/editor/import-messages.js';
import { lossOf, worseLoss } from '../../web/editor/pdf/page-losses.js';
import { encodePng } from '../browser/lib/png.mjs';

test('a page raster is 2000 px on its long side, each side at least 1 px', () => {
  const cases = [
    // PDF units, raster
    [[612, 792], [1545, 2000]],
    [[842, 595], [2000, 1413]],
    [[100, 100], [2000, 2000]],
    [[14400, 1], [2000, 1]],
    [[1, 14400], [1, 2000]],
    [[3, 200000], [1, 2000]],
  ];
  for (const [[width, height], expected] of cases) {
    const size = rasterSize(width, height);
    assert.deepEqual([size.width, size.height], expected, `${width} × ${height}`);
    assert.ok(Number.isFinite(size.width / size.height) && size.width / size.height > 0);
  }
});

test('a thumbnail is at most 240 px wide and 480 px high, and never enlarged', () => {
  const cases = [
    [[1545, 2000], [240, 311]],
    [[2000, 1413], [240, 170]],
    [[2000, 1], [240, 1]],
    [[1, 2000], [1, 480]],
    [[30, 40], [30, 40]],
    [[240, 4000], [29, 480]],
  ];
  for (const [[width, height], expected] of cases) {
    const size = thumbSize(width, height);
    assert.deepEqual([size.width, size.height], expected, `${width} × ${height}`);
  }
});

/** A real JPEG from ImageMagick; `args` go before the output. */
function jpeg(...args) {
  return execFileSync('convert', ['-size', '64x48', 'plasma:fractal', '-seed', '3', ...args, 'jpg:-']);
}

/** `whole` with an APP1 segment carrying a complete small JPEG, as EXIF thumbnails do. */
function withEmbeddedThumbnail(whole) {
  const thumbnail = jpeg('-resize', '16x12');
  const length = Buffer.alloc(2);
  length.writeUInt16BE(thumbnail.length + 8, 0);
  const app1 = Buffer.concat([Buffer.from([0xff, 0xe1]), length, Buffer.from('Exif\0\0', 'latin1'), thumbnail]);
  return Buffer.concat([whole.subarray(0, 2), app1, whole.subarray(2)]);
}

test('only PNG and JPEG files that reach their end marker count as whole', () => {
  const png = encodePng(40, 30, 3, (x, y) => [x * 6, y * 8, 90]);
  const baseline = jpeg();
  const progressive = jpeg('-interlace', 'Plane');
  const withThumbnail = withEmbeddedThumbnail(baseline);
  const scanStart = withThumbnail.lastIndexOf(Buffer.from([0xff, 0xda]));
  const cases = [
    ['whole PNG', png, true],
    ['PNG with bytes after IEND', Buffer.concat([png, Buffer.from('trailing')]), true],
    ['PNG cut inside its image data', png.subarray(0, png.length - 30), false],
    ['PNG cut before IEND', png.subarray(0, png.length - 12), false],
    ['PNG signature alone', png.subarray(0, 8), false],
    ['whole JPEG', baseline, true],
    ['whole progressive JPEG', progressive, true],
    ['JPEG with a clip appended after EOI, as phones do', Buffer.concat([baseline, Buffer.alloc(5000, 0x55)]), true],
    ['JPEG with an embedded thumbnail', withThumbnail, true],
    ['JPEG cut in its scan, thumbnail and all', withThumbnail.subarray(0, scanStart + 40), false],
    ['JPEG missing only its EOI', baseline.subarray(0, baseline.length - 2), false],
    ['progressive JPEG cut after its first scan', progressive.subarray(0, Math.floor(progressive.length / 2)), false],
    ['JPEG start of image alone', baseline.subarray(0, 2), false],
    ['neither (left to the decoder)', Buffer.from('Dear reader'), true],
    ['empty (left to the decoder)', Buffer.alloc(0), true],
  ];
  for (const [name, bytes, whole] of cases) assert.equal(isWholeImage(new Uint8Array(bytes)), whole, name);
});

test('the warning about damaged pages names them, a few at most', () => {
  const image = (name) => ({ name, kind: 'image' });
  const cases = [
    [[], ''],
    [[image('Scan p3')], 'Scan p3: an image on this page could not be read.'],
    [[{ name: 'Scan p3', kind: 'content' }], 'Scan p3: part of this page could not be read.'],
    [[image('A p1'), image('B p2')], 'Images on 2 pages could not be read: A p1 and B p2.'],
    [[image('A p1'), { name: 'A p4', kind: 'content' }, image('A p9')], 'Parts of 3 pages could not be read: A p1, A p4 and A p9.'],
    [['p1', 'p2', 'p3', 'p4', 'p5', 'p6'].map(image), 'Images on 6 pages could not be read: p1, p2, p3 and 3 more pages.'],
    [['p1', 'p2', 'p3', 'p4', 'p5'].map(image), 'Images on 5 pages could not be read: p1, p2, p3 and 2 more pages.'],
    [['p1', 'p2', 'p3', 'p4'].map(image), 'Images on 4 pages could not be read: p1, p2, p3 and p4.'],
  ];
  for (const [pages, expected] of cases) assert.equal(damagedPagesMessage(pages), expected);
});

test('a PDF.js warning is laid to the page it names, or to the page being drawn', () => {
  const cases = [
    ['Warning: getOperatorList - ignoring errors during "GetOperatorList: page 1" task: "FormatError: Bad FCHECK".', { kind: 'content', page: 2 }],
    ['Warning: getOperatorList - ignoring errors during "GetOperatorList: page 0" task: "Error".', { kind: 'content', page: 1 }],
    ['Warning: getOperatorList - ignoring errors during "some task" task: "Error".', { kind: 'content', page: null }],
    ['Warning: Unable to decode image "img_p0_1": "JpxError".', { kind: 'image', page: null }],
    ['Warning: Unable to decode inline image: "Error".', { kind: 'image', page: null }],
    ["Warning: Dependent image isn't ready yet", { kind: 'image', page: null }],
    // Skipped without losing anything the page shows, or not about drawing at all.
    ['Warning: getTextContent - ignoring errors during "GetTextContent: page 0" task: "TypeError".', null],
    ['Warning: Cannot load system font: Courier-Bold, installing it could help to improve PDF rendering.', null],
    ['Warning: Setting up fake worker.', null],
    [new Error('not text'), null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(lossOf(text), expected, String(text));
  assert.equal(worseLoss(null, 'image'), 'image');
  assert.equal(worseLoss('image', 'content'), 'content');
  assert.equal(worseLoss('content', 'image'), 'content');
});

test('pages whose text or links were not kept are named with their file, grouped by what they lost', () => {
  const page = (name, ...lost) => ({ name, lost });
  const cases = [
    [[], ''],
    [[page('Report.pdf p4', 'text')], 'Report.pdf p4: its text could not be kept.'],
    [[page('Report.pdf p4', 'links')], 'Report.pdf p4: its links could not be kept.'],
    [[page('Report.pdf p4', 'text', 'links')], 'Report.pdf p4: its text and links could not be kept.'],
    [[page('Report.pdf', 'outline')], 'Report.pdf: its contents list could not be kept.'],
    [[page('A.pdf', 'outline'), page('B.pdf', 'outline')], 'The contents list of 2 PDFs could not be kept: A.pdf and B.pdf.'],
    [
      [page('A.pdf p1', 'text'), page('A.pdf p2', 'links'), page('A.pdf p3', 'text')],
      'The text of 2 pages could not be kept: A.pdf p1 and A.pdf p3. A.pdf p2: its links could not be kept.',
    ],
    [
      ['p1', 'p2', 'p3', 'p4', 'p5'].map((name) => page(`Long.pdf ${name}`, 'text')),
      'The text of 5 pages could not be kept: Long.pdf p1, Long.pdf p2, Long.pdf p3 and 2 more pages.',
    ],
  ];
  for (const [unread, expected] of cases) assert.equal(unreadExtrasMessage(unread), expected);
});

test('skipped files are counted', () => {
  assert.equal(skippedMessage(1), 'Skipped 1 file that were not PNG, JPG or PDF.');
  assert.equal(skippedMessage(2), 'Skipped 2 files that were not PNG, JPG or PDF.');
});

test('a file that cannot be used is told by a plain reason', () => {
  const png = encodePng(40, 30, 3, (x, y) => [x * 6, y * 8, 90]);
  const photo = jpeg();
  const cases = [
    ['empty', imageBytesReason(new Uint8Array(0)), 'is empty'],
    ['cut PNG', imageBytesReason(new Uint8Array(png.subarray(0, 60))), 'is not a complete PNG'],
    ['cut JPEG', imageBytesReason(new Uint8Array(photo.subarray(0, 300))), 'is not a complete JPEG'],
    ['whole PNG', imageBytesReason(new Uint8Array(png)), null],
    ['text, left to the decoder', imageBytesReason(new Uint8Array(Buffer.from('Dear reader'))), null],
    ['undecodable PNG', undecodableReason(new Uint8Array(png)), 'is a damaged PNG'],
    ['undecodable JPEG', undecodableReason(new Uint8Array(photo)), 'is a damaged JPEG'],
    ['undecodable text', undecodableReason(new Uint8Array(Buffer.from('Dear reader'))), 'is not a PNG or JPEG image'],
    ['a file gone', readFailureReason({ name: 'NotFoundError' }), 'does not exist'],
    ['a file without the right to read it', readFailureReason({ name: 'NotReadableError' }), 'could not be read'],
    ['a PDF of no structure', pdfOpenReason({ name: 'InvalidPDFException', message: 'Invalid PDF structure.' }), 'is not a PDF the importer can read'],
    ['a PDF that stopped its renderer', pdfOpenReason(new Error('The PDF renderer stopped unexpectedly')),
      'could not be opened (The PDF renderer stopped unexpectedly)'],
  ];
  for (const [what, reason, expected] of cases) assert.equal(reason, expected, what);
});

test('a batch that adds nothing names every file that kept it out', () => {
  const cut = { path: 'scans/cut.jpg', reason: REASONS.cutJpeg };
  const blank = { path: 'scans/blank.png', reason: REASONS.empty };
  const cases = [
    [[cut], true, { text: 'Nothing was imported: scans/cut.jpg is not a complete JPEG.', items: [] }],
    [[{ path: 'gone.png', reason: REASONS.missing }], false, { text: 'Could not import: gone.png does not exist.', items: [] }],
    [[blank, cut], true, {
      text: 'Nothing was imported: 2 files cannot be used.',
      items: ['scans/blank.png is empty', 'scans/cut.jpg is not a complete JPEG'],
    }],
    [[blank, cut], false, {
      text: 'Could not import: 2 files cannot be used.',
      items: ['scans/blank.png is empty', 'scans/cut.jpg is not a complete JPEG'],
    }],
  ];
  for (const [failures, others, expected] of cases) assert.deepEqual(unreadableMessage(failures, { others }), expected);
});
