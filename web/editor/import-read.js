// Reading the files of a batch: images into page records, and the first
// look at a PDF before it is drawn. A file that cannot become pages fails
// with `Unreadable` and a plain reason.
import { takeNextId } from './pages.js';
import { thumbnailOf } from './thumbnail.js';
import { ImportCancelled, ImportRefused, NoPassword, PageFailed } from './pdf-import.js';
import {
  REASONS, imageBytesReason, pdfOpenReason, readFailureReason, undecodableReason,
} from './import-messages.js';

/** A file that cannot become pages; `reason` says why, after the file's path. */
export class Unreadable extends Error {
  constructor(reason) {
    super(reason);
    this.name = 'Unreadable';
    this.reason = reason;
  }
}

async function bytesOf(blob) {
  try {
    return new Uint8Array(await blob.arrayBuffer());
  } catch (error) {
    throw new Unreadable(readFailureReason(error));
  }
}

function dataUrlOf(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(new Unreadable(readFailureReason(reader.error)));
    reader.readAsDataURL(blob);
  });
}

async function decode(src, bytes) {
  const image = new Image();
  image.src = src;
  try {
    await image.decode();
  } catch {
    throw new Unreadable(undecodableReason(bytes));
  }
  return image;
}

/** An image file as a page record with its thumbnail, kept exactly as read. */
export async function readImage({ file }) {
  const bytes = await bytesOf(file);
  // A cut-off file may still decode, partly blank or only once.
  const fault = imageBytesReason(bytes);
  if (fault) throw new Unreadable(fault);
  // Made from the bytes already read, under the file's own media type, so
  // the page is exactly what was checked.
  const src = await dataUrlOf(new Blob([bytes], { type: file.type }));
  const image = await decode(src, bytes);
  return { id: takeNextId(), name: file.name, src, thumb: thumbnailOf(image), width: image.naturalWidth, height: image.naturalHeight };
}

/**
 * Whether a PDF file can be imported, without drawing it: it can be read,
 * is not empty, and opens with some pages (a protected one counts, its
 * password is asked for when it is drawn).
 */
export async function checkPdf({ file }, importer, signal) {
  const head = await bytesOf(file.slice(0, 1));
  if (head.length === 0) throw new Unreadable(REASONS.empty);
  let pageCount;
  try {
    pageCount = await importer.check(file, { signal });
  } catch (error) {
    throw error instanceof ImportCancelled ? error : new Unreadable(pdfOpenReason(error));
  }
  if (pageCount === 0) throw new Unreadable(REASONS.noPages);
}

/** The reason a PDF that passed its check failed while it was drawn; cancelling is no reason. */
export function drawingFailure(error) {
  if (error instanceof NoPassword) return new Unreadable(REASONS.noPassword);
  if (error instanceof ImportRefused) return new Unreadable(REASONS.noPages);
  if (error instanceof PageFailed) return new Unreadable(`could not be drawn (${error.message})`);
  if (error instanceof ImportCancelled) return error;
  return new Unreadable(pdfOpenReason(error));
}
