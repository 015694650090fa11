// Every element the editor's script touches, found by id once at start-up.
const byId = (id) => document.getElementById(id);

export const el = {
  welcome: byId('welcome'),
  welcomeUndo: byId('welcome-undo'),
  editor: byId('editor'),
  dropzone: byId('dropzone'),
  pickFiles: byId('pick-files'),
  pickFolder: byId('pick-folder'),
  pickPdf: byId('pick-pdf'),
  inputFiles: byId('input-files'),
  inputFolder: byId('input-folder'),
  inputPdf: byId('input-pdf'),

  bookName: byId('book-name'),
  bookCount: byId('book-count'),
  undo: byId('undo'),
  redo: byId('redo'),
  preview: byId('preview'),
  reset: byId('reset'),

  title: byId('title'),
  readerTools: byId('reader-tools'),
  toolsOn: byId('tools-on'),
  cover: byId('cover'),
  sumPages: byId('sum-pages'),
  sumCover: byId('sum-cover'),
  sumBack: byId('sum-back'),
  sumSize: byId('sum-size'),
  addMore: byId('add-more'),
  status: byId('status'),
  generate: byId('generate'),
  grid: byId('grid'),

  previewLayer: byId('preview-layer'),
  previewTitle: byId('preview-title'),
  previewClose: byId('preview-close'),
  previewFrame: byId('preview-frame'),

  busy: byId('busy'),
  busyText: byId('busy-text'),
  busyDetail: byId('busy-detail'),

  about: byId('about'),
  oss: byId('oss'),
  closeConfirm: byId('close-confirm'),
  closeConfirmText: byId('close-confirm-text'),
  closeConfirmDiscard: byId('close-confirm-discard'),
  closeConfirmSave: byId('close-confirm-save'),
  ossSummary: byId('oss-summary'),
  ossList: byId('oss-list'),
};
