// Makes a book from PDF files in the real host, the way a user does: the
// files dropped on the window, "Keep links and text from PDFs" switched on,
// "Create Flipbook", and the book saved through the host's save dialog.
// Needs a display (the gui tests run under Xvfb).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launchTestHost } from './app.mjs';
import { dropIntoEditor } from './editor-drop.mjs';

const IMPORT_MS = 300_000;

/** The book the host's editor makes from the PDFs (paths), as saved. */
export async function bookFromPdfsInHost(paths) {
  const folder = mkdtempSync(join(tmpdir(), 'vellumo-host-book-'));
  const host = await launchTestHost();
  const inEditor = (js, ...args) => host.evaluate('main', js, ...args);
  try {
    await host.waitForMainWindow();
    await dropIntoEditor(host, paths.map((path) => ({ name: basename(path), type: 'application/pdf', bytes: readFileSync(path) })));
    await host.waitFor(() => inEditor(() => document.querySelectorAll('#grid .thumb').length > 0
      && document.getElementById('busy').hidden), { timeout: IMPORT_MS });
    const imported = await inEditor(() => document.getElementById('status').textContent);
    if (imported) throw new Error(`the import said: ${imported}`);
    const path = join(folder, 'book.html');
    await host.answerSaveDialog(path);
    await inEditor(() => {
      const extras = document.getElementById('pdf-extras');
      if (!extras.checked) extras.click();
      document.getElementById('generate').click();
      return true;
    });
    const saved = await host.waitFor(() => inEditor(() => {
      const line = document.getElementById('status');
      return line.classList.contains('status--ok') || line.classList.contains('status--error') ? line.textContent : '';
    }), { timeout: IMPORT_MS });
    if (!saved.startsWith('Saved')) throw new Error(`the save said: ${saved}`);
    return readFileSync(path, 'utf8');
  } finally {
    await host.close();
    rmSync(folder, { recursive: true, force: true });
  }
}
