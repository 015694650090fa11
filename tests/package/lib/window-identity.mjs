#!/usr/bin/env node
// Starts a program on the current display (run it under xvfb-run), waits for
// its first mapped window titled "Vellumo" and prints that window's X11
// identity as JSON: { wmClass: [instance, class], applicationId }. Ends the
// program.
//
//   node window-identity.mjs PROGRAM
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const home = mkdtempSync(join(tmpdir(), 'vellumo-identity-'));
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };
// Started from the root folder, so nothing is found beside the source tree.
// Its own process group, so that its web processes end with it.
const child = spawn(process.argv[2], [], { env, cwd: '/', stdio: 'ignore', detached: true });

// The X11 identity of the first mapped window titled "Vellumo", once its
// class is set; nothing while there is none yet.
function identity() {
  try {
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vellumo$'], { encoding: 'utf8' })
      .split('\n').find(Boolean);
    if (!window) return undefined;
    const props = execFileSync('xprop', ['-id', window, 'WM_CLASS', '_GTK_APPLICATION_ID'], { encoding: 'utf8' });
    const wmClass = [...(props.match(/^WM_CLASS\(STRING\) = (.*)$/m)?.[1] ?? '').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
    const applicationId = props.match(/^_GTK_APPLICATION_ID\(UTF8_STRING\) = "([^"]*)"/m)?.[1] ?? null;
    return wmClass.length > 0 ? { wmClass, applicationId } : undefined;
  } catch {
    return undefined;  // no such window yet, or it went away
  }
}

try {
  let found;
  for (let i = 0; i < 600 && !found && child.exitCode === null; i++) {
    await sleep(100);
    found = identity();
  }
  if (!found) throw new Error('no window titled Vellumo appeared');
  console.log(JSON.stringify(found));
} finally {
  await endGroup(child.pid);
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

// Kills every process of the group and waits until none is left: a web
// process still writing its cache would refill the home being removed.
async function endGroup(pgid) {
  const signal = (name) => { try { process.kill(-pgid, name); return true; } catch { return false; } };
  signal('SIGKILL');
  while (signal(0)) await sleep(50);
}
