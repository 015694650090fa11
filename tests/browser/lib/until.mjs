// Waiting on a state, never on time: polls until a check holds.

/** Resolves with the first truthy value of `check()`, polled every `interval` ms; fails after `timeout` ms. */
export async function until(check, what, { timeout = 15_000, interval = 100 } = {}) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
