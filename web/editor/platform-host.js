// The editor inside the desktop host: books are saved through the host's
// dialog and previewed from its preview scheme, links open in the system
// browser, and dropped files arrive from the host.
import {
  closeWindow, expectFolderChoice, onHostDrop, openExternal, previewUrl, saveFlipbook, setPreview, startupDone,
} from './host.js';
import { encodeUtf8 } from './utf8.js';
import { startupDelay } from './rules.js';

// WebKitGTK names a drag of files from a file manager by its URI list and
// never as "Files".
const FILE_DRAG_TYPES = ['Files', 'text/uri-list'];

export const hostPlatform = {
  inHost: true,

  announceReady() {
    // The splash stays up at least 1400 ms after navigation began, however fast we start.
    setTimeout(() => {
      startupDone().catch((error) => console.error(error));
    }, startupDelay(performance.now()));
  },

  /** The written path, or null when the user cancelled the save dialog. */
  async saveBook(doc, fileName) {
    performance.mark('create:encode');
    const bytes = await encodeUtf8(doc);
    performance.mark('create:transfer');
    return saveFlipbook(bytes, fileName);
  },

  /** Hands the book to the host; resolves with the address the frame loads. */
  async showPreview(doc) {
    const bytes = await encodeUtf8(doc);
    performance.mark('preview:transfer');
    await setPreview(bytes);
    // A new address per opening, so the webview never shows a cached earlier book.
    return `${previewUrl()}?v=${Date.now()}`;
  },

  releasePreview() {},

  openLink(url) {
    Promise.resolve().then(() => openExternal(url)).catch((error) => console.error(error));
  },

  beforeFolderChoice() {
    // The host answers the next file chooser with its native folder chooser.
    // Not awaited: WebKitGTK opens a file chooser only inside the click's user
    // gesture, and the gesture does not survive waiting for the host's answer.
    expectFolderChoice().catch((error) => console.error(error));
  },

  isFileDrag(dataTransfer) {
    const types = Array.from(dataTransfer?.types ?? []);
    return FILE_DRAG_TYPES.some((type) => types.includes(type));
  },

  /** The drop event itself carries no files here: they come through `onDeliveredFiles`. */
  droppedFiles() {
    return null;
  },

  onDeliveredFiles(handler) {
    onHostDrop(handler);
  },

  closeWindow() {
    closeWindow().catch((error) => console.error(error));
  },

  // The host asks the page before it closes the window.
  guardLeaving() {},
};
