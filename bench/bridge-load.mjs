// The host bridge under load: 20 calls of 100 MB each started at once from
// the editor page (each travels ahead in 4 MB pieces, gathered in the
// host), while the host is pinged every 25 ms from two sides: the driver
// asking its user-interface thread, and the page calling a small command
// through the same bridge. One call of the same size alone is the reference.
//
// Goals: every ping of the user-interface thread answered within 100 ms; the
// host process's memory above its idle size stays within what a window may
// hold at once (the calls beyond it are refused with the host's message),
// shown with the product's bound and with a smaller one.
// Reported: time and throughput, ping times (median, 95th percentile,
// longest), calls accepted and refused, peak resident memory of the host and
// of the WebKit processes.
import { cpus, loadavg } from 'node:os';
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { bridgePinger, percentile, uiPinger } from './lib/host-pings.mjs';
import { memorySampler, residentMemory, threadSchedule } from './lib/processes.mjs';

const CALLS = 20;
const CALL_MB = 100;
const PIECE_MB = 4;
const UI_GOAL_MS = 100;
const MB = 1048576;
const mb = (bytes) => `${(bytes / MB).toFixed(0)} MB`;
const ms = (value) => `${value.toFixed(0)} ms`;

/** In the page: `calls` calls of `size` bytes at once; their outcomes and the time they took. */
function sendAtOnce(calls, size) {
  window.__load ??= new Uint8Array(size).map((_, i) => i * 7);
  const bytes = window.__load.subarray(0, size);
  const start = performance.now();
  return Promise.allSettled(Array.from({ length: calls }, () => window.__VELLUMO_HOST__.invoke('test_length', bytes)))
    .then((outcomes) => ({
      seconds: (performance.now() - start) / 1000,
      accepted: outcomes.filter((outcome) => outcome.status === 'fulfilled' && outcome.value === size).length,
      refused: outcomes.filter((outcome) => outcome.status === 'rejected').map((outcome) => String(outcome.reason)),
    }));
}

async function measure(host, calls) {
  const scheduled = threadSchedule(host.process.pid);
  const memory = memorySampler(host.process.pid);
  const ui = uiPinger(host);
  const bridge = await bridgePinger(host);
  const result = await host.evaluate('main', sendAtOnce, calls, CALL_MB * MB);
  const bridgeTimes = await bridge.stop();
  const { times: uiTimes } = await ui.stop();
  const { run, wait } = threadSchedule(host.process.pid);
  return { ...result, uiTimes, bridgeTimes, memory: memory.stop(), uiRun: run - scheduled.run, uiWait: wait - scheduled.wait };
}

function report(label, run, idleHost) {
  const sent = run.accepted * CALL_MB;
  console.log(`${label}: ${run.accepted} accepted, ${run.refused.length} refused, ${run.seconds.toFixed(1)} s, ` +
    `${(sent / run.seconds).toFixed(0)} MB/s`);
  const refusals = [...new Set(run.refused)];
  for (const reason of refusals) console.log(`  refused with: ${reason}`);
  const pings = (times) => `median ${ms(percentile(times, 0.5))}, 95% ${ms(percentile(times, 0.95))}, ` +
    `longest ${ms(Math.max(...times))} (${times.length} pings)`;
  console.log(`  user-interface thread ping: ${pings(run.uiTimes)}`);
  console.log(`  bridge ping from the page:  ${pings(run.bridgeTimes)}`);
  console.log(`  user-interface thread: ran ${ms(run.uiRun)} and waited ${ms(run.uiWait)} for a core`);
  const host = run.memory.partPeaks['vellumo-test-ho'] ?? 0;
  const web = Object.entries(run.memory.partPeaks).filter(([name]) => name !== 'vellumo-test-ho')
    .map(([name, bytes]) => `${name} ${mb(bytes)}`).join(', ');
  console.log(`  peak resident memory: host ${mb(host)} (${mb(host - idleHost)} above idle); ${web}`);
  return { uiLongest: Math.max(...run.uiTimes), hostGrowth: host - idleHost };
}

/** One host whose windows may hold `bound` bytes of calls at once; `runs` are [label, calls]. */
async function withBound(bound, args, runs) {
  const host = await launchTestHost({ args });
  try {
    await host.waitForMainWindow();
    const idleHost = residentMemory(host.process.pid).bytes;
    console.log(`== a window may hold ${mb(bound)} of calls at once; the host idles at ${mb(idleHost)}`);
    let load;
    for (const calls of runs) load = report(`${calls} × ${CALL_MB} MB at once`, await measure(host, calls), idleHost);
    console.log(`longest user-interface wait ${ms(load.uiLongest)} (goal ≤ ${UI_GOAL_MS} ms): ` +
      `${load.uiLongest <= UI_GOAL_MS ? 'met' : 'NOT met'}`);
    // WebKit itself holds each call's piece in flight besides what the window holds.
    const allowed = bound + CALLS * PIECE_MB * MB;
    console.log(`host memory above idle ${mb(load.hostGrowth)} (bound ${mb(bound)}, and ${CALLS} pieces ` +
      `in flight ${mb(CALLS * PIECE_MB * MB)}): ${load.hostGrowth <= allowed ? 'within' : 'NOT within'}`);
  } finally {
    await host.close();
  }
}

console.log(`load average at the start: ${loadavg().map((value) => value.toFixed(1)).join(' ')} on ${cpus().length} cores`);
// The product's bound: max_window_call_bytes in host/core/body_budget.hpp.
await withBound(4096 * MB, [], [1, CALLS]);
// A smaller bound (the test host's switch), which the calls pass: some are refused.
await withBound(1024 * MB, [`--window-call-bytes=${1024 * MB}`], [CALLS]);
