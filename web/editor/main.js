// The editor page's entry. Start-up order matters: the engine check before
// any other module runs, the brand texts, every module's handlers (attached
// once), the first render, the word to the host that the editor is ready,
// and last the PDF renderers, started once the editor is idle.
import './engine-check.js';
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
import { bindCoverChoice } from './cover-choice.js';
import { bindDrag } from './drag.js';
import { bindKeys } from './keys.js';
import { bindImport } from './import-sources.js';
import { bindPreview } from './preview.js';
import { bindCreate } from './create.js';
import { bindDialogs } from './dialogs.js';
import { bindAbout } from './about.js';
import { bindCloseGuard } from './close-guard.js';
import { platform } from './platform.js';
import { warmWhenIdle } from './pdf/renderers.js';

applyBrand();
bindWorkspace();
bindCoverChoice();
bindDrag();
bindKeys();
bindImport();
bindPreview();
bindCreate();
bindDialogs();
bindAbout();
bindCloseGuard();
renderPages();
platform.announceReady();
warmWhenIdle();
