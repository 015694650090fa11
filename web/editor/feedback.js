// The status line in the sidebar and the busy overlay over the window.
import { el } from './elements.js';

/** Shows `text` in the status line; `kind` is 'plain', 'error' or 'ok'. Empty text hides the line. */
export function setStatus(text, kind = 'plain') {
  el.status.textContent = text;
  el.status.classList.toggle('status--error', kind === 'error');
  el.status.classList.toggle('status--ok', kind === 'ok');
}

/** Shows the overlay with a title and a detail line; with no title, hides it and keeps its texts. */
export function setBusy(title, detail = '') {
  if (!title) {
    el.busy.hidden = true;
    return;
  }
  el.busyText.textContent = title;
  el.busyDetail.textContent = detail;
  el.busy.hidden = false;
}
