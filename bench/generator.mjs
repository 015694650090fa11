// How long and how much memory building a huge book takes: a 300-page book of
// 400 KB JPEG pages (about 160 MB of text), against a bare Array.join of the
// same page strings, which is as cheap as producing that much text can be.
// Run with --expose-gc (scripts/bench does) so each run starts from a clean heap.
import { randomBytes } from 'node:crypto';
import { buildBookDocument } from '../web/book/generator.js';

const PAGE_COUNT = 300;
const PAGE_BYTES = 400 * 1024;
const RUNS = 5;

const gc = globalThis.gc ?? (() => {});
if (!globalThis.gc) console.log('(run with --expose-gc for meaningful memory figures)');

// Distinct pages, each a base64 JPEG-like data URL, so nothing is shared between them.
const pages = Array.from({ length: PAGE_COUNT }, () =>
  'data:image/jpeg;base64,' + randomBytes(PAGE_BYTES).toString('base64'));
const inputChars = pages.reduce((sum, page) => sum + page.length, 0);

const MB = 1024 * 1024;
const mb = (bytes) => (bytes / MB).toFixed(1).padStart(7) + ' MB';

function measure(label, build) {
  const times = [];
  const peak = { heapUsed: 0, external: 0, rss: 0 };
  let length = 0;
  for (let run = 0; run < RUNS; run++) {
    gc();
    const before = process.memoryUsage();
    const start = process.hrtime.bigint();
    let result = build();
    const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    const after = process.memoryUsage();
    length = result.length;
    result = null;
    times.push(elapsed);
    for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], after[key] - before[key]);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${label.padEnd(10)} median ${median.toFixed(1).padStart(7)} ms  (min ${times[0].toFixed(1)}, max ${times.at(-1).toFixed(1)})` +
    `  growth: heapUsed ${mb(peak.heapUsed)}, external ${mb(peak.external)}, rss ${mb(peak.rss)}  length ${length}`);
  return { median, peak };
}

console.log(`${PAGE_COUNT} pages, ${(inputChars / 1e6).toFixed(1)} M characters of page data, ${RUNS} runs each`);
// Alternate the two once as a warm-up so neither pays for first-time compilation alone.
pages.join('\n');
buildBookDocument({ title: 'Bench', pages: pages.slice(0, 2), ratio: 0.75, sound: true });

const floor = measure('join', () => pages.join('\n'));
const book = measure('generator', () =>
  buildBookDocument({ title: 'A long book', pages, ratio: 0.7071, sound: true, poweredBy: true }));

const ratio = book.median / floor.median;
console.log(`time ratio generator/join: ${ratio.toFixed(2)}x (goal: within 1.5x)` +
  `; heap growth ratio: ${(book.peak.heapUsed / Math.max(1, floor.peak.heapUsed)).toFixed(2)}x`);
console.log(ratio <= 1.5 ? 'within goal' : 'OVER GOAL');
