// The shared book checks in WebKitGTK, the engine of the app's own preview,
// with real input through the X server (../browser/lib/book-checks.mjs).
// Runs under Xvfb.
import { runBookChecks } from '../browser/lib/book-checks.mjs';
import { startWebKit } from './lib/book-webkit.mjs';

runBookChecks('webkit', startWebKit);
