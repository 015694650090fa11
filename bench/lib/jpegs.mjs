// Photo-like JPEG data URLs for benchmark books, each one distinct, as a real
// book's pages are, so that no two share a decoded image: a handful of
// ImageMagick pictures, each copy given a comment segment of its own.
import { execFileSync } from 'node:child_process';

const BASES = 4;

/** A function giving the `i`-th distinct `width` × `height` JPEG as a data URL. */
export function distinctJpegs(width, height, quality = 82) {
  const bases = Array.from({ length: BASES }, () =>
    execFileSync('convert', ['-size', `${width}x${height}`, 'plasma:fractal', '-quality', String(quality), 'jpg:-']));
  return (i) => {
    const base = bases[i % bases.length];
    const text = Buffer.from(`page ${i}`);
    const comment = Buffer.alloc(4);
    comment.writeUInt16BE(0xfffe, 0);
    comment.writeUInt16BE(text.length + 2, 2);
    const jpeg = Buffer.concat([base.subarray(0, 2), comment, text, base.subarray(2)]);
    return 'data:image/jpeg;base64,' + jpeg.toString('base64');
  };
}
