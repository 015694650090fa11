// Opening and closing the editor's dialogs, one at a time, with a fallback
// for engines without modal dialogs.

/** Closes every other open dialog, then shows `dialog` modally unless it is open already. */
export function openDialog(dialog) {
  for (const other of document.querySelectorAll('dialog[open]')) {
    if (other !== dialog) closeDialog(other);
  }
  if (dialog.hasAttribute('open')) return;
  if (typeof dialog.showModal === 'function') {
    dialog.showModal();
  } else {
    // Engines without modal dialogs: the class pins it above everything.
    dialog.classList.add('about--fallback');
    dialog.setAttribute('open', '');
  }
}

export function closeDialog(dialog) {
  if (typeof dialog.close === 'function') dialog.close();
  else dialog.removeAttribute('open');
}

/** Whether a dialog is open; it then owns the keyboard. */
export function isDialogOpen() {
  return document.querySelector('dialog[open]') !== null;
}

// Without a dialog element the engine would submit "method=dialog" forms as
// ordinary forms and reload the page.
function onDialogFormSubmit(event) {
  const form = event.target;
  if (!(form instanceof HTMLFormElement) || form.getAttribute('method') !== 'dialog') return;
  if (typeof HTMLDialogElement === 'function') return;
  event.preventDefault();
  const dialog = form.closest('dialog');
  if (dialog) closeDialog(dialog);
}

// Modal dialogs close on Escape by themselves; a fallback dialog does too.
function onKeyDown(event) {
  if (event.key !== 'Escape') return;
  const dialog = document.querySelector('dialog.about--fallback[open]');
  if (dialog) closeDialog(dialog);
}

export function bindDialogs() {
  document.addEventListener('submit', onDialogFormSubmit);
  document.addEventListener('keydown', onKeyDown);
}
