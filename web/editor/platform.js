// Desktop host or plain browser, chosen once when the editor starts. Both
// platforms answer the same calls; no other module asks where it runs.
import { inHost } from './host.js';
import { hostPlatform } from './platform-host.js';
import { browserPlatform } from './platform-browser.js';

export const platform = inHost ? hostPlatform : browserPlatform;
