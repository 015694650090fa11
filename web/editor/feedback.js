// The status line and the busy overlay. The status line is shown where the
// user is: in the sidebar of the editor view, and under the drop zone while
// the book is empty (the sidebar is hidden then).
import { el } from './elements.js';
import './styles/status.css';

const welcomeStatus = document.getElementById('welcome-status');
const busyCancel = document.getElementById('busy-cancel');
let onBusyCancel = null;

/** Shows `text` in the status line; `kind` is 'plain', 'error' or 'ok'. Empty text hides the line. */
export function setStatus(text, kind = 'plain') {
  for (const line of [el.status, welcomeStatus]) {
    line.textContent = text;
    line.classList.toggle('status--error', kind === 'error');
    line.classList.toggle('status--ok', kind === 'ok');
  }
}

/**
 * Shows the overlay with a title and a detail line; with no title, hides it
 * and keeps its texts. `onCancel`, when given, shows a Cancel button that
 * calls it.
 */
export function setBusy(title, detail = '', { onCancel = null } = {}) {
  onBusyCancel = title ? onCancel : null;
  busyCancel.hidden = !onBusyCancel;
  busyCancel.disabled = false;
  if (!title) {
    el.busy.hidden = true;
    return;
  }
  el.busyText.textContent = title;
  el.busyDetail.textContent = detail;
  el.busy.hidden = false;
}

busyCancel.addEventListener('click', () => {
  // Pressed once is enough; the work may take a moment to wind down.
  busyCancel.disabled = true;
  onBusyCancel?.();
});
