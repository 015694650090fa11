#!/usr/bin/env node
// Starts a program on the current display (run it under xvfb-run), waits for
// its first window titled "Vellumo" and prints that window's X11 identity as
// JSON: { wmClass: [instance, class], applicationId }. Ends the program.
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
const child = spawn(process.argv[2], [], { env, cwd: '/', stdio: 'ignore' });

function firstWindow() {
  try {
    return execFileSync('xdotool', ['search', '--name', '^Vellumo$'], { encoding: 'utf8' }).split('\n').find(Boolean);
  } catch {
    return undefined;  // none yet
  }
}

try {
  let window;
  for (let i = 0; i < 600 && !window && child.exitCode === null; i++) {
    await sleep(100);
    window = firstWindow();
  }
  if (!window) throw new Error('no window titled Vellumo appeared');
  const props = execFileSync('xprop', ['-id', window, 'WM_CLASS', '_GTK_APPLICATION_ID'], { encoding: 'utf8' });
  const wmClass = [...(props.match(/^WM_CLASS\(STRING\) = (.*)$/m)?.[1] ?? '').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const applicationId = props.match(/^_GTK_APPLICATION_ID\(UTF8_STRING\) = "([^"]*)"/m)?.[1] ?? null;
  console.log(JSON.stringify({ wmClass, applicationId }));
} finally {
  child.kill('SIGKILL');
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
