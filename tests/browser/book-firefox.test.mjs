// The shared book checks in Firefox ESR over WebDriver BiDi (lib/book-checks.mjs).
import { runBookChecks } from './lib/book-checks.mjs';
import { startFirefox } from './lib/engines/firefox.mjs';

runBookChecks('firefox', startFirefox);
