// The editor in a plain browser: books are downloaded, previewed from object
// URLs, links open in a new browsing context, and drops are read from the
// drop event itself.
import { collectDroppedFiles } from './drop.js';

const DOWNLOAD_URL_LIFETIME_MS = 10_000;

export const browserPlatform = {
  inHost: false,

  announceReady() {},

  /** Downloads the book; a browser never says whether that was cancelled, so this is always the offered name. */
  async saveBook(doc, fileName) {
    const url = URL.createObjectURL(new Blob([doc], { type: 'text/html' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
    return fileName;
  },

  async showPreview(doc) {
    return URL.createObjectURL(new Blob([doc], { type: 'text/html' }));
  },

  releasePreview(url) {
    if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
  },

  openLink(url) {
    window.open(url, '_blank', 'noopener');
  },

  beforeFolderChoice() {},

  isFileDrag(dataTransfer) {
    return Array.from(dataTransfer?.types ?? []).includes('Files');
  },

  /** Must run inside the drop event, before anything waits. */
  droppedFiles(dataTransfer) {
    return collectDroppedFiles(dataTransfer);
  },

  onDeliveredFiles() {},

  closeWindow() {
    window.close();
  },

  /** Has the browser ask before the page is left while `hasUnsaved()` holds. */
  guardLeaving(hasUnsaved) {
    window.addEventListener('beforeunload', (event) => {
      if (!hasUnsaved()) return;
      event.preventDefault();
      // Older engines ask only when a return value is set.
      event.returnValue = '';
    });
  },
};
