import pkg from '../editor/package.js';

document.getElementById('version').textContent = `Version ${pkg.version}`;
