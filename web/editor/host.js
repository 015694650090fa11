// The editor's one door to the desktop host: each host command and shell
// facility the editor uses, by name. Only the host platform calls these.
const bridge = window.__VELLUMO_HOST__;

/** Whether the page runs inside the desktop host, which is when its bridge is present. */
export const inHost = Boolean(bridge);

export function startupDone() {
  return bridge.invoke('startup_done');
}

/** Saves the book's bytes through the host's dialog: the written path, or null when cancelled. */
export function saveFlipbook(bytes, fileName) {
  return bridge.invoke('save_flipbook', bytes, { headers: { 'x-file-name': encodeURIComponent(fileName) } });
}

export function setPreview(bytes) {
  return bridge.invoke('set_preview', bytes);
}

export function previewUrl() {
  return bridge.convertFileSrc('book.html', 'preview');
}

/** Closes the main window without the host asking the page again. */
export function closeWindow() {
  return bridge.invoke('close_window');
}

export function openExternal(url) {
  return bridge.openUrl(url);
}

/** Asks the host to answer the next file chooser of this page with a folder chooser. */
export function expectFolderChoice() {
  return bridge.expectFolderChoice();
}

/**
 * Files dropped onto the window reach the page through the host, not the
 * drop event; so do files the program was asked to open (`opened`), one
 * event per file or folder, all of one launch sharing its `handOver`.
 */
export function onHostDrop(handler) {
  window.addEventListener('vellumo:drop', (event) => handler(event.detail.files, {
    opened: event.detail.opened === true,
    handOver: event.detail.handOver || null,
  }));
}
