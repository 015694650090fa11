// A long book in the host's editor for the benchmarks: pages of real JPEGs of
// a chosen size, dropped in at once, and the host's clock mapped onto ours.
import { execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';

/**
 * Drops `count` distinct JPEG pages of about `pageBytes` each into the editor,
 * waits until all are in the grid and says how long that took. Real photographs are not needed, only
 * real JPEGs of realistic size: a few rendered bases, each page padded with
 * comment segments of its own.
 */
export async function loadPages(host, count, pageBytes) {
  const start = performance.now();
  const bases = Array.from({ length: 4 }, () =>
    execFileSync('convert', ['-size', '1400x1000', 'plasma:fractal', '-quality', '85', 'jpg:-']));
  await host.evaluate('main', (encoded, count, pageBytes) => {
    const bases = encoded.map((base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    const files = [];
    for (let i = 0; i < count; i += 1) {
      const base = bases[i % bases.length];
      const parts = [base.subarray(0, 2)];
      let missing = pageBytes - base.length;
      let first = true;
      while (missing > 4) {
        const size = Math.min(65533, missing - 4);
        const segment = new Uint8Array(size + 4);
        segment.set([0xff, 0xfe, (size + 2) >> 8, (size + 2) & 255]);
        if (first) segment.set(new TextEncoder().encode(`page ${i}`), 4);
        first = false;
        parts.push(segment);
        missing -= size + 4;
      }
      parts.push(base.subarray(2));
      files.push(new File(parts, `page-${String(i + 1).padStart(3, '0')}.jpg`, { type: 'image/jpeg' }));
    }
    window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files } }));
    return true;
  }, bases.map((base) => base.toString('base64')), count, pageBytes);
  await host.waitFor(() => host.evaluate('main', (count) => document.querySelectorAll('#grid .thumb').length === count
    && document.getElementById('busy').hidden, count), { timeout: 600_000, interval: 500 });
  console.log(`${count} pages imported in ${((performance.now() - start) / 1000).toFixed(1)} s`);
}

/** Host events stamped with this process's wall clock as they arrive, to map the host's clock onto it. */
export function eventClock(host) {
  let offset = Infinity;
  createInterface({ input: host.process.stdout }).on('line', (line) => {
    try {
      const message = JSON.parse(line);
      if (message.event && typeof message.t === 'number') offset = Math.min(offset, Date.now() - message.t);
    } catch { /* not an event */ }
  });
  return { toWall: (t) => t + offset };
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The median time of `runs` copies of `from` with cp (then sync of the copy, when asked). */
export function copyFloor(from, to, runs, { sync = false } = {}) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    execFileSync('rm', ['-f', to]);
    const start = performance.now();
    execFileSync('cp', [from, to]);
    if (sync) execFileSync('sync', [to]);
    times.push(performance.now() - start);
  }
  return median(times);
}
