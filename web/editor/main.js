import pkg from './package.js';

const host = window.__VELLUMO_HOST__;
if (host) {
  const wait = Math.max(0, 1400 - performance.now());
  setTimeout(() => host.invoke('startup_done').catch((error) => console.error(error)), wait);
}
document.body.textContent = `${pkg.name} ${pkg.version}`;
