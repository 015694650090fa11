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

function statusMessage(text, items, action) {
  const block = document.createElement('div');
  block.className = 'status__message';
  const message = document.createElement('span');
  message.className = 'status__text';
  message.textContent = text;
  block.append(message);
  if (items.length > 0) {
    const list = document.createElement('ul');
    list.className = 'status__list';
    for (const item of items) {
      const entry = document.createElement('li');
      entry.textContent = item;
      list.append(entry);
    }
    block.append(list);
  }
  if (action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'btn btn--secondary btn--small status__action';
    button.textContent = action.label;
    button.addEventListener('click', action.run);
    block.append(button);
  }
  return block;
}

// What the message shown is about (see addStatus), or null.
let shownAbout = null;

function showKind(line, kind) {
  line.classList.toggle('status--error', kind === 'error');
  line.classList.toggle('status--ok', kind === 'ok');
}

/**
 * Shows `text` in the status line; `kind` is 'plain', 'error' or 'ok'.
 * `items` lists lines under it (the files a message is about), `action`
 * `{ label, run }` adds a button that offers what to do. Empty text hides
 * the line. `about` names what the message is about, for addStatus.
 */
export function setStatus(text, kind = 'plain', { items = [], action = null, about = null } = {}) {
  shownAbout = text ? about : null;
  for (const line of [el.status, welcomeStatus]) {
    line.replaceChildren(...(text ? [statusMessage(text, items, action)] : []));
    showKind(line, kind);
  }
}

/** Whether the status line shows messages about `about`. */
export function statusIsAbout(about) {
  return about !== null && about === shownAbout;
}

/**
 * Adds a message under those about the same `about` (a non-null key), so
 * that one does not hide the other; otherwise shows it as setStatus does.
 * An error among them makes the whole line an error.
 */
export function addStatus(text, kind = 'plain', { items = [], action = null, about = null } = {}) {
  if (!statusIsAbout(about)) {
    setStatus(text, kind, { items, action, about });
    return;
  }
  if (!text) return;
  for (const line of [el.status, welcomeStatus]) {
    line.append(statusMessage(text, items, action));
    if (!line.classList.contains('status--error')) showKind(line, kind);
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
