// The password prompt for a protected PDF, in the look of the app's other
// dialogs. It answers with the typed password, or null when the user
// cancels (the button, Escape, or the import being cancelled).
import { openDialog, closeDialog } from './dialogs.js';
import './styles/prompt.css';

const byId = (id) => document.getElementById(id);
const dialog = byId('password');
const form = byId('password-form');
const text = byId('password-text');
const input = byId('password-input');
const error = byId('password-error');
const cancel = byId('password-cancel');

/**
 * Asks for the password of `fileName`; `wrong` says the last one did not
 * open it. Resolves with the password, or null.
 */
export function askPassword(fileName, { wrong = false, signal } = {}) {
  text.textContent = `“${fileName}” is protected. Enter its password to import it.`;
  error.textContent = wrong ? 'That password did not open it. Try again.' : '';
  input.value = '';
  return new Promise((resolve) => {
    const controller = new AbortController();
    const finish = (answer) => {
      controller.abort();
      closeDialog(dialog);
      resolve(answer);
    };
    const listen = { signal: controller.signal };
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      finish(input.value);
    }, listen);
    cancel.addEventListener('click', () => finish(null), listen);
    // Escape closes a modal dialog by itself; that is a Cancel too.
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      finish(null);
    }, listen);
    signal?.addEventListener('abort', () => finish(null), listen);
    openDialog(dialog);
    input.focus();
  });
}
