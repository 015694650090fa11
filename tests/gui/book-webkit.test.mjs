// A generated book in a real WebKitGTK view (the engine of the app's own
// preview): it must reveal itself and turn pages on the arrow keys, typed
// through the X server. Runs under Xvfb.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bookFolder } from '../browser/lib/book-files.mjs';

const viewerPath = join(dirname(fileURLToPath(import.meta.url)), 'book-viewer.py');

let books;
before(() => { books = bookFolder(); });
after(() => books?.cleanup());

// Starts the viewer on `url`; `next(check)` resolves with the first reported
// state that passes `check`.
function openViewer(url) {
  const child = spawn('/usr/bin/python3', [viewerPath, url], { stdio: ['ignore', 'pipe', 'pipe'] });
  const states = [];
  const consoleLines = [];
  const waiters = [];
  let buffered = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  child.stdout.on('data', (chunk) => {
    buffered += chunk;
    let nl;
    while ((nl = buffered.indexOf('\n')) >= 0) {
      const line = buffered.slice(0, nl);
      buffered = buffered.slice(nl + 1);
      if (line.startsWith('VIEWER ')) {
        states.push(JSON.parse(line.slice(7)));
        for (const w of [...waiters]) w();
      } else if (line.startsWith('CONSOLE')) {
        consoleLines.push(line);
      }
    }
  });
  const next = (check, what, timeout = 30000) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      reject(new Error(`no ${what} within ${timeout} ms; last state ${JSON.stringify(states.at(-1))}; stderr ${stderr}`));
    }, timeout);
    const look = () => {
      const found = states.find(check);
      if (!found) return;
      clearTimeout(timer);
      waiters.splice(waiters.indexOf(look), 1);
      resolve(found);
    };
    waiters.push(look);
    look();
  });
  return { child, next, states, consoleLines, close: () => child.kill() };
}

function pressKey(xid, key) {
  execFileSync('xdotool', ['windowfocus', '--sync', String(xid)]);
  execFileSync('xdotool', ['key', key]);
}

test('a book with sound reveals in WebKitGTK and turns on the arrow keys', async () => {
  const viewer = openViewer(books.write('webkit.html', { pageCount: 6, sound: true }));
  try {
    const ready = await viewer.next((s) => s.ready && s.indicator === 'Cover', 'reveal');
    // The 1000 × 760 window leaves room for spreads.
    for (const [key, label] of [['Right', '1-2/4'], ['Right', '3-4/4'], ['Right', 'Back cover'], ['Left', '3-4/4']]) {
      const seen = viewer.states.length;
      pressKey(ready.xid, key);
      await viewer.next((s) => viewer.states.indexOf(s) >= seen && s.indicator === label, `"${label}" after ${key}`);
    }
    assert.deepEqual(viewer.consoleLines.filter((line) => /error/i.test(line)), []);
  } finally {
    viewer.close();
  }
});
