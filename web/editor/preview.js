// The preview: the exact book that "Create Flipbook" would save, shown in a
// frame over the editor. Inside the host the book is handed over and loaded
// from the host's preview scheme; in a plain browser it comes from an object URL.
import { el } from './elements.js';
import { pageList } from './pages.js';
import { displayTitle } from './workspace.js';
import { buildBook } from './create.js';
import { inHost, setPreview, previewUrl } from './host.js';
import { encodeUtf8 } from './utf8.js';

let currentUrl = null;
// Counts openings, so that an opening overtaken by a later one while waiting
// for the host does not load its older book over the newer one.
let openings = 0;

export function isPreviewOpen() {
  return !el.previewLayer.hidden;
}

export async function openPreview() {
  if (pageList.length === 0) return;
  closePreview();
  const opening = ++openings;
  // Never phone-optimised: the preview shows the pages as they were imported.
  const doc = buildBook(pageList.map((page) => page.src));
  let url;
  if (inHost) {
    await setPreview(await encodeUtf8(doc));
    if (opening !== openings) return;
    // A new address per opening, so the webview never shows a cached earlier book.
    url = `${previewUrl()}?v=${Date.now()}`;
  } else {
    url = URL.createObjectURL(new Blob([doc], { type: 'text/html' }));
  }
  currentUrl = url;
  el.previewTitle.textContent = `Preview: ${displayTitle()}`;
  el.previewLayer.hidden = false;
  el.previewFrame.src = url;
  // Focus at once, so the book's own keys (arrows, Escape) work without a click.
  el.previewFrame.focus();
}

export function closePreview() {
  el.previewLayer.hidden = true;
  el.previewFrame.removeAttribute('src');
  if (currentUrl?.startsWith('blob:')) URL.revokeObjectURL(currentUrl);
  currentUrl = null;
}

function onMessage(event) {
  // Only the framed book may close the preview; other windows are ignored.
  if (event.source !== el.previewFrame.contentWindow) return;
  if (event.data?.vellumo === 'escape') closePreview();
}

export function bindPreview() {
  el.preview.addEventListener('click', () => {
    openPreview().catch((error) => console.error(error));
  });
  el.previewClose.addEventListener('click', closePreview);
  window.addEventListener('message', onMessage);
}
