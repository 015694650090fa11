// The editor page's entry. Start-up order matters: the brand texts, every
// module's handlers (attached once), the first render, and last the word to
// the host that the editor is ready.
import './styles/base.css';
import './styles/welcome.css';
import './styles/editor.css';
import './styles/sidebar.css';
import './styles/grid.css';
import './styles/busy.css';
import './styles/preview.css';
import './styles/dialogs.css';

import { applyBrand } from './brand.js';
import { bindWorkspace, renderPages } from './workspace.js';
import { bindImport } from './import.js';
import { bindPreview } from './preview.js';
import { bindCreate } from './create.js';
import { bindAbout } from './about.js';
import { inHost, startupDone } from './host.js';
import { startupDelay } from './rules.js';

applyBrand();
bindWorkspace();
bindImport();
bindPreview();
bindCreate();
bindAbout();
renderPages();

if (inHost) {
  // The splash stays up at least 1400 ms after navigation began, however fast we start.
  setTimeout(() => {
    startupDone().catch((error) => console.error(error));
  }, startupDelay(performance.now()));
}
