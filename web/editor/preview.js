// The preview: the exact book that "Create Flipbook" would save, shown in a
// frame over the editor. The book is untrusted content: its frame is
// sandboxed to scripts alone (no same origin, no navigating the editor away),
// and the editor behind the layer is inert while it shows. The frame lets a
// book made with the full-screen tool fill the screen, as the saved book can.
import { el } from './elements.js';
import { store } from './pages.js';
import { buildBook } from './create.js';
import { displayTitle } from './settings.js';
import { platform } from './platform.js';
import { setStatus } from './feedback.js';
import { holdInert } from './inert.js';

let currentUrl = null;
// Counts openings, so that an opening overtaken by a later one while waiting
// for the host does not load its older book over the newer one.
let openings = 0;

export function isPreviewOpen() {
  return !el.previewLayer.hidden;
}

function setEditorInert(inert) {
  holdInert('preview', [el.welcome, el.editor], inert);
}

async function showPreview() {
  if (store.pages.length === 0) return;
  closePreview();
  const opening = ++openings;
  // Never phone-optimised: the preview shows the pages as they were imported.
  const { pages } = store;
  // The preview:* marks let bench/big-book-host time each stage in the host.
  performance.mark('preview:build');
  const doc = buildBook(pages.map((page) => page.src), pages);
  performance.mark('preview:built');
  const url = await platform.showPreview(doc);
  performance.mark('preview:sent');
  if (opening !== openings) {
    platform.releasePreview(url);
    return;
  }
  currentUrl = url;
  el.previewTitle.textContent = `Preview: ${displayTitle()}`;
  setEditorInert(true);
  el.previewLayer.hidden = false;
  el.previewFrame.src = url;
  // Focus at once, so the book's own keys (arrows, Escape) work without a click.
  el.previewFrame.focus();
}

/** Shows the book over the editor, or says in the status line why it cannot. */
export async function openPreview() {
  try {
    await showPreview();
  } catch (error) {
    console.error(error);
    setStatus(`Could not preview the flipbook: ${error?.message ?? error}`, 'error');
  }
}

// A book in a frame of its own origin (the sandbox gives it none) can come up
// without the focus its frame element had; it is handed over once loaded.
function onFrameLoad() {
  if (!isPreviewOpen() || !el.previewFrame.hasAttribute('src')) return;
  if (document.activeElement === el.previewFrame || document.activeElement === document.body) {
    el.previewFrame.contentWindow?.focus();
  }
}

export function closePreview() {
  const wasOpen = isPreviewOpen();
  el.previewLayer.hidden = true;
  setEditorInert(false);
  el.previewFrame.removeAttribute('src');
  platform.releasePreview(currentUrl);
  currentUrl = null;
  // The focus was in the layer; give it back to the button that opened it.
  if (wasOpen && !el.editor.hidden) el.preview.focus();
}

function onMessage(event) {
  // Only the framed book may close the preview; other windows are ignored.
  if (event.source !== el.previewFrame.contentWindow) return;
  if (event.data?.vellumo === 'escape') closePreview();
}

export function bindPreview() {
  el.preview.addEventListener('click', () => {
    openPreview();
  });
  el.previewClose.addEventListener('click', closePreview);
  el.previewFrame.addEventListener('load', onFrameLoad);
  window.addEventListener('message', onMessage);
}
