// Start-up and bridge figures of the host, measured through its test build:
// time from exec to the splash's first paint against a bare GTK + WebKitGTK
// program painting one static page, time to the main window, memory once
// idle, and bridge throughput for a 100 MB raw body. Not a test: run by
// `make bench` under Xvfb.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { launchTestHost, root } from '../tests/gui/lib/app.mjs';
import { descendants, residentMemory } from './lib/processes.mjs';

const RUNS = 3;
const MB = 1024 * 1024;
const floorPath = join(root, 'build', 'cmake', 'host', 'vellumo-startup-floor');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function floorPaint() {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const child = spawn(floorPath, [], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('exit', () => {
      try { resolve(JSON.parse(out).paint - started); } catch (error) { reject(error); }
    });
  });
}

// The splash must outlive the measurement: with the start-up signal ignored,
// the fallback timer would close it after 10 s, in the middle of a poll on a
// loaded machine. A delay far past the measurement keeps it.
const KEEP_SPLASH = ['--ignore-startup-done', '--fallback-delay=600000'];

async function splashPaint() {
  const started = Date.now();
  const host = await launchTestHost({ args: KEEP_SPLASH });
  try {
    await host.waitForEvent((e) => e.event === 'load' && e.label === 'splashscreen' && e.phase === 'finished', { timeout: 60000 });
    const paint = await host.waitFor(() => host.evaluate('splashscreen', `(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return paint ? performance.timeOrigin + paint.startTime : null; })()`), { interval: 20 });
    return paint - started;
  } finally {
    await host.close();
  }
}

async function mainWindowAndMemory() {
  const started = Date.now();
  const host = await launchTestHost();
  try {
    await host.waitForMainWindow({ timeout: 60000 });
    const shown = Date.now() - started;
    await sleep(4000);
    const pid = host.process.pid;
    const own = residentMemory(pid).bytes / 1024;
    const helpers = descendants(pid).reduce((sum, id) => sum + residentMemory(id).bytes / 1024, 0);
    return { shown, own, helpers };
  } finally {
    await host.close();
  }
}

async function throughput() {
  const host = await launchTestHost({ args: KEEP_SPLASH });
  try {
    await host.waitForEvent((e) => e.event === 'load' && e.label === 'main' && e.phase === 'finished', { timeout: 60000 });
    return await host.evaluate('main', async (size) => {
      const bytes = new Uint8Array(size);
      for (let offset = 0; offset < size; offset += 65536) crypto.getRandomValues(bytes.subarray(offset, offset + 65536));
      const time = async (send) => {
        const results = [];
        for (let i = 0; i < 3; i++) {
          const start = performance.now();
          const length = await send();
          if (length !== size) throw new Error(`sent ${size}, host saw ${length}`);
          results.push(performance.now() - start);
        }
        return results.sort((a, b) => a - b)[1];
      };
      const chunked = await time(() => window.__VELLUMO_HOST__.invoke('test_length', bytes));
      // One request with the whole body, as the bridge would send it unchunked.
      const single = await time(async () => (await fetch('ipc://localhost/test_length', {
        method: 'POST', body: bytes,
        headers: { 'x-vellumo-body': 'raw', 'x-vellumo-length': String(size), 'x-vellumo-headers': '' },
      })).json());
      return { chunked, single };
    }, 100 * MB);
  } finally {
    await host.close();
  }
}

function memcpyMs() {
  const source = Buffer.alloc(100 * MB, 7);
  const target = Buffer.alloc(100 * MB);
  const times = [];
  for (let i = 0; i < 5; i++) {
    const start = process.hrtime.bigint();
    source.copy(target);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

const rows = [];
const floor = [];
const splash = [];
const mains = [];
for (let i = 0; i < RUNS; i++) {
  floor.push(await floorPaint());
  splash.push(await splashPaint());
  mains.push(await mainWindowAndMemory());
}
rows.push(['exec to first paint, bare GTK + WebKitGTK page', `${median(floor).toFixed(0)} ms`]);
rows.push(['exec to first paint, splash window', `${median(splash).toFixed(0)} ms`]);
rows.push(['exec to main window shown', `${median(mains.map((m) => m.shown)).toFixed(0)} ms`]);
rows.push(['RSS once idle, host process', `${(median(mains.map((m) => m.own)) / 1024).toFixed(1)} MB`]);
rows.push(['RSS once idle, with WebKit processes', `${(median(mains.map((m) => m.own + m.helpers)) / 1024).toFixed(1)} MB`]);
const { chunked, single } = await throughput();
const copy = memcpyMs();
const rate = (ms) => `${(100 / (ms / 1000)).toFixed(0)} MB/s (${ms.toFixed(0)} ms)`;
rows.push(['100 MB raw body, bridge in 4 MB pieces', rate(chunked)]);
rows.push(['100 MB raw body, one request', rate(single)]);
rows.push(['100 MB memcpy in process', rate(copy)]);

const width = Math.max(...rows.map(([name]) => name.length));
console.log(`host start-up and bridge (median of ${RUNS} runs; the machine's load shows in these)`);
for (const [name, value] of rows) console.log(`  ${name.padEnd(width)}  ${value}`);
