// Who owns a key press: an open dialog first, then the busy overlay, then
// the preview, and only then the editor, with its shortcuts and the keys of
// the page grid. One handler decides, so no key reaches pages hidden behind
// a dialog, the overlay or the preview.
import { el } from './elements.js';
import { store } from './pages.js';
import { isDialogOpen } from './dialogs.js';
import { cancelBusy, isBusy } from './feedback.js';
import { closePreview, isPreviewOpen, openPreview } from './preview.js';
import { createFlipbook } from './create.js';
import { redo, removePage, undo } from './workspace.js';
import { idOfThumb, thumbOf, thumbOfId } from './grid.js';
import { pickFiles } from './import-sources.js';

const LETTER_SHORTCUTS = { y: 'redo', o: 'add', s: 'create', p: 'preview' };
const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
// The focus the keys move is shown as such: an engine may not show its ring
// when a script moves it after a click (WebKit does not).
const BY_KEYBOARD = { focusVisible: true };

/** The editor shortcut that `event` presses, or null. */
function shortcutOf(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  return event.shiftKey ? null : LETTER_SHORTCUTS[key] ?? null;
}

/** Fields where undo and redo are the field's own, for its text. */
function isTextEntry(target) {
  return (target instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(target.type))
    || target instanceof HTMLTextAreaElement || target?.isContentEditable === true;
}

/** Controls that Delete and Backspace must never act from: text fields, switches, drop-downs. */
function isFormControl(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement
    || target instanceof HTMLTextAreaElement;
}

function runShortcut(shortcut, event) {
  if ((shortcut === 'undo' || shortcut === 'redo') && isTextEntry(event.target)) {
    // The field's own typing is undone. WebKitGTK has the editing command but
    // binds no key to it (the applications around it add their own).
    event.preventDefault();
    document.execCommand(shortcut);
    return;
  }
  // The browser's own meaning (print, save the page, open a file) never applies here.
  event.preventDefault();
  if (shortcut === 'undo') undo();
  else if (shortcut === 'redo') redo();
  else if (event.repeat) return;
  else if (shortcut === 'add') pickFiles();
  else if (shortcut === 'create') createFlipbook();
  else if (shortcut === 'preview' && !el.editor.hidden) openPreview();
}

/** How many thumbnails stand in one row of the grid. */
function columnCount() {
  return getComputedStyle(el.grid).gridTemplateColumns.split(' ').length;
}

/** Where the focus goes from the thumbnail at `position` for an arrow, Home or End; null for other keys. */
function focusTarget(key, position, count) {
  const targets = {
    ArrowLeft: position - 1,
    ArrowRight: position + 1,
    ArrowUp: position - columnCount(),
    ArrowDown: position + columnCount(),
    Home: 0,
    End: count - 1,
  };
  return key in targets ? Math.max(0, Math.min(count - 1, targets[key])) : null;
}

/**
 * Keys on a focused thumbnail: select, move the page, or move the focus.
 * The focus alone selects nothing: Enter or Space does.
 */
function onThumbKey(event, thumb) {
  const id = idOfThumb(thumb);
  const position = store.positionOf(id);
  const count = store.pages.length;
  if (position < 0) return;
  const plain = !(event.altKey || event.ctrlKey || event.metaKey || event.shiftKey);
  if ((event.key === 'Enter' || event.key === ' ') && plain) {
    event.preventDefault();
    store.select(id);
  } else if (event.altKey && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
    event.preventDefault();
    const target = event.key === 'ArrowLeft' ? position - 1 : position + 2;
    if (target < 0 || target > count) return;
    store.move(position, target);
    // Moving the element in the grid takes the focus from it.
    thumbOfId(id)?.focus(BY_KEYBOARD);
  } else if (plain) {
    const target = focusTarget(event.key, position, count);
    if (target === null) return;
    event.preventDefault();
    thumbOfId(store.pages[target].id)?.focus(BY_KEYBOARD);
  }
}

/**
 * Delete and Backspace remove the selected page, the one the grid shows
 * highlighted, wherever the focus is (never from a form control); the
 * focus then goes to the page selected in its place.
 */
function removeSelected(event) {
  if (el.editor.hidden || store.selectedId === null || isFormControl(event.target)) return;
  const position = store.positionOf(store.selectedId);
  if (position < 0) return;
  event.preventDefault();
  removePage(position, BY_KEYBOARD);
}

function onKeyDown(event) {
  const shortcut = shortcutOf(event);
  if (isDialogOpen()) {
    // The dialog handles its own keys; shortcuts wait until it is closed.
    if (shortcut) event.preventDefault();
    return;
  }
  if (isBusy()) {
    // The work under the overlay owns the keyboard: Escape cancels it, and
    // Tab stays on the overlay's one control rather than leaving the page.
    if (event.key === 'Escape') {
      if (cancelBusy()) event.preventDefault();
    } else if (shortcut || event.key === 'Tab') {
      event.preventDefault();
    }
    return;
  }
  if (isPreviewOpen()) {
    if (event.key === 'Escape') closePreview();
    else if (shortcut) event.preventDefault();
    return;
  }
  if (shortcut) {
    runShortcut(shortcut, event);
    return;
  }
  if (event.key === 'Delete' || event.key === 'Backspace') {
    removeSelected(event);
    return;
  }
  const thumb = thumbOf(event.target);
  if (thumb && event.target === thumb) onThumbKey(event, thumb);
}

export function bindKeys() {
  document.addEventListener('keydown', onKeyDown);
}
