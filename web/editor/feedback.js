// The status line and the busy overlay. The status line is shown where the
// user is: in the sidebar of the editor view, and under the drop zone while
// the book is empty (the sidebar is hidden then). The busy overlay is modal:
// what it covers takes no input while it shows.
import { el } from './elements.js';
import { holdInert } from './inert.js';
import './styles/status.css';

const welcomeStatus = document.getElementById('welcome-status');
const busyCard = document.getElementById('busy-card');
const busyCancel = document.getElementById('busy-cancel');
let onBusyCancel = null;
// Where the focus was before the overlay took it, given back afterwards.
let focusBefore = null;

function statusParts(text, items, action) {
  const message = document.createElement('span');
  message.className = 'status__text';
  message.textContent = text;
  const parts = [message];
  if (items.length > 0) {
    const list = document.createElement('ul');
    list.className = 'status__list';
    for (const item of items) {
      const entry = document.createElement('li');
      entry.textContent = item;
      list.append(entry);
    }
    parts.push(list);
  }
  if (action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn btn--secondary btn--small status__action';
    button.textContent = action.label;
    button.addEventListener('click', action.run);
    parts.push(button);
  }
  return parts;
}

/**
 * Shows `text` in the status line; `kind` is 'plain', 'error' or 'ok'.
 * `items` lists lines under it (the files a message is about), `action`
 * `{ label, run }` adds a button that offers what to do. Empty text hides
 * the line.
 */
export function setStatus(text, kind = 'plain', { items = [], action = null } = {}) {
  for (const line of [el.status, welcomeStatus]) {
    line.replaceChildren(...(text ? statusParts(text, items, action) : []));
    line.classList.toggle('status--error', kind === 'error');
    line.classList.toggle('status--ok', kind === 'ok');
  }
}

/** Clears the status line if it still says `text`: a message that is no longer true goes. */
export function clearStatusIf(text) {
  if (el.status.querySelector('.status__text')?.textContent === text) setStatus('');
}

export function isBusy() {
  return !el.busy.hidden;
}

/** Cancels the work under the overlay, when it offers Cancel; true if it did. */
export function cancelBusy() {
  if (!isBusy() || !onBusyCancel || busyCancel.disabled) return false;
  busyCancel.click();
  return true;
}

function takeFocus() {
  const inside = el.busy.contains(document.activeElement);
  if (!inside) focusBefore = document.activeElement;
  if (onBusyCancel) {
    if (document.activeElement !== busyCancel) busyCancel.focus();
  } else if (!inside) {
    busyCard.focus();
  }
}

function giveFocusBack() {
  const before = focusBefore;
  focusBefore = null;
  if (!el.busy.contains(document.activeElement) && document.activeElement !== document.body) return;
  if (before?.isConnected && !before.closest('[hidden], [inert]')) before.focus();
  else document.activeElement?.blur?.();
}

/**
 * Shows the overlay with a title and a detail line; with no title, hides it
 * and keeps its texts. `onCancel`, when given, shows a Cancel button that
 * calls it; it has the focus, and Escape presses it.
 */
export function setBusy(title, detail = '', { onCancel = null } = {}) {
  onBusyCancel = title ? onCancel : null;
  busyCancel.hidden = !onBusyCancel;
  busyCancel.disabled = false;
  if (!title) {
    if (el.busy.hidden) return;
    el.busy.hidden = true;
    holdInert('busy', [el.welcome, el.editor, el.previewLayer], false);
    giveFocusBack();
    return;
  }
  el.busyText.textContent = title;
  el.busyDetail.textContent = detail;
  el.busy.hidden = false;
  holdInert('busy', [el.welcome, el.editor, el.previewLayer], true);
  takeFocus();
}

busyCancel.addEventListener('click', () => {
  // Pressed once is enough; the work may take a moment to wind down.
  busyCancel.disabled = true;
  onBusyCancel?.();
});
