// What the busy overlay's sweeping strip costs in the host while it runs:
// the CPU time the host and its web processes use over a few seconds with
// the editor idle, with the overlay shown and its strip still, and with the
// strip sweeping, as a share of one core. The host draws on the CPU on a
// machine without a GPU, so this is where the strip costs. Reported, not
// asserted.
import { launchTestHost } from '../tests/gui/lib/app.mjs';
import { cpuSeconds, descendants } from './lib/processes.mjs';

const WATCH_MS = 8000;
const ROUNDS = 3;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function treeCpu(pid) {
  return [pid, ...descendants(pid)].reduce((sum, id) => sum + cpuSeconds(id), 0);
}

/** In the editor: the overlay hidden ('idle'), shown with its strip still ('still'), or sweeping ('sweeping'). */
function showOverlay(state) {
  const busy = document.getElementById('busy');
  busy.hidden = state === 'idle';
  busy.querySelector('.busy__bar').style.animationPlayState = state === 'still' ? 'paused' : '';
  document.getElementById('busy-text').textContent = 'Importing PDF…';
  document.getElementById('busy-detail').textContent = 'report.pdf · page 52 of 300';
  return true;
}

const host = await launchTestHost();
try {
  await host.waitForMainWindow();
  const results = { idle: [], still: [], sweeping: [] };
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const state of Object.keys(results)) {
      await host.evaluate('main', showOverlay, state);
      // The overlay fades in over 0.17 s; that is not what is measured.
      await new Promise((resolve) => setTimeout(resolve, 500));
      const before = treeCpu(host.process.pid);
      const start = performance.now();
      await new Promise((resolve) => setTimeout(resolve, WATCH_MS));
      const share = (treeCpu(host.process.pid) - before) / ((performance.now() - start) / 1000);
      results[state].push(share);
    }
  }
  console.log(`host and web processes, share of one core over ${WATCH_MS / 1000} s, ${ROUNDS} rounds (median)`);
  for (const [state, shares] of Object.entries(results)) {
    console.log(`${state.padEnd(9)} ${shares.map((share) => `${(share * 100).toFixed(1)} %`).join(', ')} (${(median(shares) * 100).toFixed(1)} %)`);
  }
} finally {
  await host.close();
}
