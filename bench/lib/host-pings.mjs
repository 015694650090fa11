// How long the host takes to answer while it works, seen from two sides: the
// test driver asking the host's user-interface thread directly (a window-state
// request over stdin), and the editor page calling a command through the
// bridge (the road every page call takes).
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Pings the host's user-interface thread every 25 ms; stop() gives every answer time and when the longest began. */
export function uiPinger(host) {
  let running = true;
  const times = [];
  let longestAt = 0;
  const loop = (async () => {
    while (running) {
      const start = Date.now();
      await host.windowState('main');
      const took = Date.now() - start;
      if (took > Math.max(0, ...times)) longestAt = start;
      times.push(took);
      await sleep(25);
    }
  })();
  return {
    async stop() {
      running = false;
      await loop;
      return { longest: Math.max(0, ...times), longestAt, times };
    },
  };
}

/**
 * Calls the test host's test_echo command from the page every 25 ms, timed in
 * the page; stop() gives every answer time.
 */
export async function bridgePinger(host, label = 'main') {
  await host.evaluate(label, () => {
    window.__pings = [];
    window.__pinging = true;
    (async () => {
      while (window.__pinging) {
        const start = performance.now();
        await window.__VELLUMO_HOST__.invoke('test_echo', {});
        window.__pings.push(performance.now() - start);
        await new Promise((done) => setTimeout(done, 25));
      }
    })();
    return true;
  });
  return {
    async stop() {
      return host.evaluate(label, async () => {
        window.__pinging = false;
        return window.__pings;
      });
    },
  };
}

export function percentile(values, fraction) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
}
