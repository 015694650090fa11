// Nothing lost by closing the window: while the page list has changes that
// are in no saved book, closing asks first. Inside the host the window's
// close button asks the page through `window.vellumoRequestClose`; a plain
// browser asks on leaving the page.
import { el } from './elements.js';
import { store } from './pages.js';
import { countPhrase } from './rules.js';
import { closeDialog, openDialog } from './dialogs.js';
import { platform } from './platform.js';
import { createFlipbook } from './create.js';

/**
 * Answers the host's question whether the window may close: true when
 * nothing would be lost; otherwise shows the confirmation and answers false,
 * and the window closes only when the user confirms there.
 */
function requestClose() {
  if (!store.hasUnsavedPages) return true;
  const pages = countPhrase(store.pages.length, 'page');
  el.closeConfirmText.textContent = `Changes to this book (${pages}) are not in a saved flipbook yet. `
    + 'If you close Vellumo now, they are lost.';
  openDialog(el.closeConfirm);
  return false;
}

function onDiscard() {
  closeDialog(el.closeConfirm);
  platform.closeWindow();
}

/** Saves as "Create Flipbook" does, then closes; a cancelled or failed save closes nothing. */
async function onSave() {
  closeDialog(el.closeConfirm);
  const saved = await createFlipbook();
  if (saved && !store.hasUnsavedPages) platform.closeWindow();
}

export function bindCloseGuard() {
  window.vellumoRequestClose = requestClose;
  el.closeConfirmDiscard.addEventListener('click', onDiscard);
  el.closeConfirmSave.addEventListener('click', onSave);
  platform.guardLeaving(() => store.hasUnsavedPages);
}
