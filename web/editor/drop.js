// The files of a drop, with dropped folders walked to their last file.
import { batchEntry } from './import-batch.js';

function fileOf(entry) {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

function readBatch(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function walk(entry, files) {
  if (entry.isFile) {
    // The entry's full path is its place in the drop: "/Trip/day1/p2.png".
    files.push(batchEntry(await fileOf(entry), entry.fullPath));
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    // A directory reader hands its entries over in batches until one comes back empty.
    for (let batch = await readBatch(reader); batch.length > 0; batch = await readBatch(reader)) {
      for (const child of batch) await walk(child, files);
    }
  }
}

/**
 * The flat list of files of a drop's `DataTransfer` as batch entries, each
 * with its path inside the drop, depth first in drop order. Must be called
 * inside the drop event: its items cannot be read once the event has been
 * handled. Rejects when any entry cannot be read.
 */
export function collectDroppedFiles(data) {
  const entries = [];
  for (const item of Array.from(data.items ?? [])) {
    const entry = item.webkitGetAsEntry?.();
    if (entry) entries.push(entry);
  }
  const plainFiles = Array.from(data.files ?? [], (file) => batchEntry(file));
  if (entries.length === 0) return Promise.resolve(plainFiles);
  return (async () => {
    const files = [];
    for (const entry of entries) await walk(entry, files);
    return files;
  })();
}
