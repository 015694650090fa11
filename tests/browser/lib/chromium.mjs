// Starts Debian's Chromium through playwright-core; no browser is downloaded.
import { chromium } from 'playwright-core';

export const CHROMIUM_PATH = '/usr/bin/chromium';
export const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
  // Sandboxed frames (the preview's) stay in their page's process. When one
  // moves between processes, as the preview's does when its book is unloaded,
  // Playwright can be told of the frame from the new process before it has
  // let go of it in the old one, and its own assertion fails the test run.
  '--disable-features=IsolateSandboxedIframes',
];

export function launchChromium(options = {}) {
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS, ...options });
}
