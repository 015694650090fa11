// The splash page's only script: the version line, from the same package
// information the editor shows in its about dialog.
import pkg from '../editor/package.js';

document.getElementById('version').textContent = `Version ${pkg.version}`;
