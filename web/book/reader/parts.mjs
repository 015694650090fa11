// The reader's source files, in the order they are joined into the book's
// one script (scripts/book-texts.mjs does it when the editor is built).
// Adding a part is one line here. A tool that a book carries only when one
// of its options is on names that option, a key of the generator's options
// (or `text`, which the generator sets when the book carries text), and may
// bring a stylesheet of its own, carried under the same condition:
//   { file: 'overview.js', option: 'overview', style: 'overview.css' },
// Tools with keys of their own come before keys.js, which takes the rest.
// start.js stays last: it opens the book once every part has joined.
export const READER_PARTS = [
  { file: 'core.js' },
  { file: 'direction.js', option: 'rightToLeft', style: 'direction.css' },
  { file: 'layout.js' },
  { file: 'navigation.js' },
  { file: 'controls.js' },
  { file: 'address.js' },
  { file: 'turn-sound.js' },
  { file: 'zoom.js' },
  { file: 'fold.js' },
  { file: 'gestures.js' },
  { file: 'layers.js' },
  { file: 'text-layer.js', option: 'text' },
  { file: 'links.js' },
  { file: 'panels.js' },
  { file: 'contents.js' },
  { file: 'search.js', option: 'text' },
  { file: 'goto.js', option: 'goToPage', style: 'goto.css' },
  { file: 'overview.js', option: 'overview', style: 'overview.css' },
  { file: 'fullscreen.js', option: 'fullScreen', style: 'fullscreen.css' },
  { file: 'keys.js' },
  { file: 'loader.js' },
  { file: 'start.js' },
];
