// The book checks' driver for WebKitGTK: one bare WebKit view per book
// (tests/gui/book-viewer.py), with real mouse, wheel and keys typed through
// the X server by xdotool. Needs a display (the gui tests run under Xvfb).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { WATCH_BOOK_SOURCE } from '../../browser/lib/engines/watch.mjs';
import { xKeyName, xModifierName } from './x-keys.mjs';

const viewerPath = join(dirname(fileURLToPath(import.meta.url)), '..', 'book-viewer.py');
const REPLY_TIMEOUT_MS = 60000;
const MOVE_PAUSE_S = 0.016;
const INPUT_TIMEOUT_MS = 15000;


const xdotool = (args) => execFileSync('xdotool', args.map(String));

/** A bare WebKit view of its own (book-viewer.py), answering its commands within `replyTimeout` ms. */
export function startViewer(args, { replyTimeout = REPLY_TIMEOUT_MS } = {}) {
  const child = spawn('/usr/bin/python3', [viewerPath, ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  const waiting = new Map();
  const consoleLines = [];
  let nextId = 1;
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  child.on('exit', (code, signal) => {
    for (const { reject } of waiting.values()) reject(new Error(`viewer exited (${code ?? signal}): ${stderr}`));
    waiting.clear();
  });
  createInterface({ input: child.stdout }).on('line', (line) => {
    if (!line.startsWith('VIEWER ')) {
      consoleLines.push(line);
      return;
    }
    const message = JSON.parse(line.slice(7));
    const request = waiting.get(message.id);
    if (!request) return;
    waiting.delete(message.id);
    clearTimeout(request.timer);
    if (message.error) request.reject(new Error(message.error));
    else request.resolve(message);
  });
  // A write to a viewer that has just ended fails with EPIPE; the exit
  // handler above then fails every request still waiting.
  child.stdin.on('error', () => {});
  const send = (op, fields = {}) => new Promise((resolve, reject) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      reject(new Error(`viewer exited (${child.exitCode ?? child.signalCode}) before ${op}: ${stderr}`));
      return;
    }
    const id = nextId++;
    const timer = setTimeout(() => {
      waiting.delete(id);
      reject(new Error(`viewer gave no answer to ${op} in ${replyTimeout} ms; ${stderr}`));
    }, replyTimeout);
    waiting.set(id, { resolve, reject, timer });
    child.stdin.write(JSON.stringify({ id, op, ...fields }) + '\n');
  });
  return { child, send, consoleLines };
}

export async function startWebKit() {
  const dir = mkdtempSync(join(tmpdir(), 'vellumo-webkit-'));
  const initPath = join(dir, 'watch.js');
  writeFileSync(initPath, WATCH_BOOK_SOURCE);
  return {
    name: 'webkit',
    touch: false,
    async open(url, { viewport, reducedMotion = false }) {
      const args = ['--width', viewport.width, '--height', viewport.height, '--init', initPath];
      if (reducedMotion) args.push('--reduced-motion');
      const viewer = startViewer(args.map(String));
      const { xid } = await viewer.send('window');
      // The window is the active one, as a browser's is when someone reads.
      xdotool(['windowfocus', '--sync', xid]);
      await viewer.send('load', { url });
      const at = (x, y) => ['mousemove', '--window', xid, Math.round(x), Math.round(y)];
      let buttonHeld = false;
      const evaluate = async (fn, arg) =>
        (await viewer.send('call', { body: `return (${fn})(${JSON.stringify(arg ?? null)});` })).value;
      const pressesAndReleases = () => evaluate(() => window.__book.pressesAndReleases +
        (window.__book.frame ? window.__book.frame.pressesAndReleases : 0));
      // Keys but modifiers, counted before anything can stop them.
      const keysSeen = () => evaluate(() => window.__book.keysSeen + (window.__book.frame ? window.__book.frame.keysSeen : 0));
      // Runs xdotool with `args`, then waits until `count()` has grown by `expected`.
      async function sendAndWait(args, count, expected, what) {
        const before = expected ? await count() : 0;
        xdotool(args);
        for (const start = Date.now(); expected && await count() < before + expected;) {
          if (Date.now() - start > INPUT_TIMEOUT_MS) throw new Error(`the page did not get the ${expected} ${what} sent`);
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
      }
      return {
        consoleLines: viewer.consoleLines,
        evaluate,
        // One xdotool run per gesture, so it is as quick as a real hand,
        // with moves a frame apart as a hand gives them. xdotool returns once
        // the X server has the input, before the page has it: the gesture is
        // done when the page has seen each of its presses and releases (in
        // the book, or in a book framed by the page), so that no check reads
        // the book before its input arrived.
        async pointer(kind, steps) {
          if (kind !== 'mouse') throw new Error('WebKitGTK has no touch input here');
          const args = [];
          for (const { type, x, y } of steps) {
            if (type === 'move') args.push('sleep', MOVE_PAUSE_S);
            args.push(...at(x, y));
            if (type === 'down') args.push('mousedown', 1);
            if (type === 'up') args.push('mouseup', 1);
            if (type !== 'move') buttonHeld = type === 'down';
          }
          await sendAndWait(args, pressesAndReleases, steps.filter(({ type }) => type !== 'move').length, 'presses and releases');
        },
        // Likewise a key is pressed once the page (or the book it frames) has
        // it; but in full screen WebKitGTK keeps Escape, F and F11 to itself,
        // to leave it, and the page never sees them.
        async press(key, modifiers = []) {
          const engineTakes = ['Escape', 'f', 'F', 'F11'].includes(key)
            && await evaluate(() => document.fullscreenElement !== null);
          await sendAndWait(['windowfocus', '--sync', xid, 'key', '--clearmodifiers', xKeyName(key, modifiers)], keysSeen,
            engineTakes ? 0 : 1, 'keys');
        },
        async wheel(x, y, deltaY, modifiers = []) {
          const clicks = Math.max(1, Math.round(Math.abs(deltaY) / 100));
          const held = modifiers.map(xModifierName);
          xdotool([
            'windowfocus', '--sync', xid, ...at(x, y),
            ...held.flatMap((m) => ['keydown', m]),
            'click', '--repeat', clicks, deltaY < 0 ? 4 : 5,
            ...held.flatMap((m) => ['keyup', m]),
          ]);
        },
        async screenshot() {
          const { png } = await viewer.send('snapshot');
          return Buffer.from(png, 'base64');
        },
        async popups() {
          return (await viewer.send('popups')).uris.map((url) => ({ url, opener: null }));
        },
        async requests() {
          return (await viewer.send('requests')).uris;
        },
        async close() {
          // A check that failed with the button down would leave it down on
          // the X server, and the next book's first press would never come.
          if (buttonHeld) xdotool(['mouseup', 1]);
          viewer.child.stdin.end();
          viewer.child.kill();
        },
      };
    },
    async close() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
