// Starts the host's test build (build/cmake/host/vellumo-test-host) under the
// current display and drives it: evaluate script in a window, read window
// state, script the save dialog, file choosers and URL opener, close windows.
// Needs a display (the gui tests run under xvfb-run).
import '../../lib/current-build.mjs';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const testHostPath = join(root, 'build', 'cmake', 'host', 'vellumo-test-host');
export const productPath = join(root, 'build', 'vellumo');
export const dragSourcePath = join(root, 'build', 'cmake', 'host', 'vellumo-drag-source');

// Timers that never keep the test process alive by themselves.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());

/**
 * A private D-Bus session bus, so that a program started on it meets no other
 * Vellumo of this machine. Resolves with its address and a stop function.
 */
export function sessionBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    daemon.on('error', reject);
    createInterface({ input: daemon.stdout }).once('line', (address) => resolve({
      address: address.trim(),
      stop: () => daemon.kill(),
    }));
  });
}

/** A private profile folder, so tests never share site storage. */
export function privateProfile() {
  const home = mkdtempSync(join(tmpdir(), 'vellumo-gui-'));
  return {
    home,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
    },
    // WebKit's helper processes may still be writing caches for a moment.
    remove() {
      try { rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }); } catch { /* left in tmp */ }
    },
  };
}

/**
 * Launches the test host. `args`: test switches such as '--ignore-startup-done';
 * `env(home)`: extra environment for the private profile folder `home`.
 * Resolves once the windows exist.
 */
export async function launchTestHost({ args = [], env = () => ({}) } = {}) {
  if (!existsSync(testHostPath)) throw new Error(`${testHostPath} is missing: run make build`);
  const profile = privateProfile();
  const child = spawn(testHostPath, args, { env: { ...profile.env, ...env(profile.home) }, stdio: ['pipe', 'pipe', 'pipe'] });
  const events = [];
  const waiters = new Set();
  const pending = new Map();
  let nextId = 1;
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });

  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      for (const { reject } of pending.values()) reject(new Error(`test host exited (${code ?? signal})`));
      pending.clear();
      resolve({ code, signal });
    });
  });

  createInterface({ input: child.stdout }).on('line', (line) => {
    let message;
    try { message = JSON.parse(line); } catch { return; }
    if (message.event) {
      events.push(message);
      for (const waiter of waiters) waiter();
      return;
    }
    const request = pending.get(message.id);
    if (!request) return;
    pending.delete(message.id);
    if (message.ok) request.resolve(message.value);
    else request.reject(Object.assign(new Error(String(message.error)), { hostError: message.error }));
  });

  // A write to a program that has just ended fails with EPIPE; the exit
  // handler above then fails every request still waiting.
  child.stdin.on('error', () => {});
  function send(op, fields = {}) {
    const id = nextId++;
    if (child.exitCode !== null || child.signalCode !== null) {
      return Promise.reject(new Error(`test host exited (${child.exitCode ?? child.signalCode}) before ${op}`));
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      child.stdin.write(`${JSON.stringify({ id, op, ...fields })}\n`);
    });
  }

  /** Resolves with the first event (after `since`) that matches. */
  function waitForEvent(match, { timeout = 30000, since = 0 } = {}) {
    const test = typeof match === 'function' ? match : (event) => event.event === match;
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = events.slice(since).find(test);
        if (!found) return false;
        waiters.delete(check);
        clearTimeout(timer);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        waiters.delete(check);
        const trace = events.slice(-12).map((e) => JSON.stringify(e)).join('\n');
        reject(new Error(`no event ${typeof match === 'string' ? match : 'matching'} within ${timeout} ms; last events:\n${trace}\nstderr: ${stderr}`));
      }, timeout);
      timer.unref();
      waiters.add(check);
      check();
    });
  }

  await waitForEvent('started', { timeout: 30000 }).catch((error) => {
    throw new Error(`${error.message}; stderr: ${stderr}`);
  });

  const host = {
    events,
    home: profile.home,
    get stderr() { return stderr; },
    process: child,
    waitForEvent,
    /** Evaluates an expression (or calls a function with `args`) in a window's page and awaits it. */
    evaluate(label, js, ...args) {
      const source = typeof js === 'function'
        ? `(${js.toString()})(...${JSON.stringify(args)})`
        : js;
      return send('evaluate', { label, js: source });
    },
    windowState: (label) => send('windowState', { label }),
    answerSaveDialog: (pathOrNull) => send('answerSaveDialog', { path: pathOrNull }),
    answerFileChooser: (pathsOrNull) => send('answerFileChooser', { paths: pathsOrNull }),
    openedUrls: () => send('openedUrls'),
    closeWindow: (label) => send('closeWindow', { label }),
    resizeWindow: (label, width, height) => send('resizeWindow', { label, width, height }),
    /** Ends the web process of a window's view, as a crash would. */
    crashWebProcess: (label) => send('crashWebProcess', { label }),
    sendKey: (label, key, modifiers = 0) => send('sendKey', { label, key, modifiers }),
    /** Polls `check` until it returns a truthy value. */
    async waitFor(check, { timeout = 30000, interval = 100 } = {}) {
      const end = Date.now() + timeout;
      for (;;) {
        const value = await check();
        if (value) return value;
        if (Date.now() > end) throw new Error('condition not met in time');
        await sleep(interval);
      }
    },
    /**
     * Waits until the main window is shown and its editor page has loaded
     * (on a loaded machine the fallback timer can show the window before the
     * page has even started). Resolves with the window-shown event.
     */
    async waitForMainWindow(options) {
      const shown = await waitForEvent((e) => e.event === 'window-shown' && e.label === 'main', options);
      await waitForEvent((e) => e.event === 'load' && e.label === 'main' && e.phase === 'finished', options);
      return shown;
    },
    /** Whether the program has ended. */
    ended: () => child.exitCode !== null || child.signalCode !== null,
    async waitForExit(timeout = 30000) {
      const result = await Promise.race([exited, sleep(timeout).then(() => null)]);
      if (!result) throw new Error('the test host did not exit');
      profile.remove();
      return result;
    },
    async close() {
      if (child.exitCode === null && child.signalCode === null) {
        child.stdin.end();
        const result = await Promise.race([exited, sleep(10000).then(() => null)]);
        if (!result) child.kill('SIGKILL');
        await exited;
      }
      profile.remove();
    },
  };
  return host;
}
