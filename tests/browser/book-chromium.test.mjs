// The shared book checks in Chromium (lib/book-checks.mjs).
import { runBookChecks } from './lib/book-checks.mjs';
import { startChromium } from './lib/engines/chromium.mjs';

runBookChecks('chromium', startChromium);
