// "Create Flipbook": assemble the book from the page list and the settings,
// optionally shrink its pages for phones, and save it.
import { el } from './elements.js';
import { store } from './pages.js';
import { clearStatusIf, setBusy, setStatus } from './feedback.js';
import { bookFileName, savedMessage } from './file-name.js';
import { platform } from './platform.js';
import { bookTitle, isOn, optionStates } from './settings.js';
import { generatorOptions } from './book-options.js';
import { buildBookDocument } from '../book/generator.js';

const PHONE_LONG_SIDE = 1600;
const PHONE_QUALITY = 0.8;
const BUSY_TITLE = 'Creating your flipbook…';

/**
 * The book document for the given images of `pages` (the create flow
 * passes the list it started from), with the options the switches set.
 * The frame ratio comes from the first page's stored size, also when its
 * image was optimised.
 */
export function buildBook(sources, pages = store.pages) {
  const cover = pages[0];
  return buildBookDocument({
    title: bookTitle(),
    pages: sources,
    ratio: cover ? cover.width / cover.height : 1,
    ...generatorOptions(optionStates(), pages),
  });
}

/** A JPEG of the page at most 1600 px on its long side, or its own source when that is not larger. */
export async function optimisePage(page) {
  const factor = Math.min(1, PHONE_LONG_SIDE / Math.max(page.width, page.height));
  const image = new Image();
  image.src = page.src;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(page.width * factor);
  canvas.height = Math.round(page.height * factor);
  const context = canvas.getContext('2d');
  // JPEG has no alpha: transparent areas would otherwise turn black.
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  const jpeg = canvas.toDataURL('image/jpeg', PHONE_QUALITY);
  // Give the pixels back now rather than at the next collection; books can have hundreds of pages.
  canvas.width = 0;
  canvas.height = 0;
  return jpeg.length < page.src.length ? jpeg : page.src;
}

/**
 * Saves the document under the name the title suggests: inside the host the
 * written path, or null when cancelled; in a plain browser the offered name.
 */
export function saveBook(doc, title) {
  return platform.saveBook(doc, bookFileName(title));
}

async function pageSources(pages) {
  if (!isOn('phone')) return pages.map((page) => page.src);
  const sources = [];
  for (const [index, page] of pages.entries()) {
    setBusy(BUSY_TITLE, `Optimising page ${index + 1} of ${pages.length}`);
    sources.push(await optimisePage(page));
  }
  setBusy(BUSY_TITLE);
  return sources;
}

// The "Saved …" message on show, until the pages are no longer the ones saved.
let shownSaved = null;

function forgetSavedOnChange() {
  if (shownSaved === null || !store.hasUnsavedPages) return;
  clearStatusIf(shownSaved);
  shownSaved = null;
}

/** Creates the book and saves it; resolves with whether it was saved. */
export async function createFlipbook() {
  if (store.pages.length === 0 || el.generate.disabled) return false;
  el.generate.disabled = true;
  setStatus('');
  setBusy(BUSY_TITLE);
  try {
    // The book is made from the list as it stood at the click; changes made
    // meanwhile do not reach it, and it is these pages that count as saved.
    const pages = store.pages;
    // The create:* marks let bench/create-book time each stage in the host.
    performance.mark('create:start');
    const sources = await pageSources(pages);
    performance.mark('create:build');
    const doc = buildBook(sources, pages);
    performance.mark('create:built');
    setBusy();
    const saved = await saveBook(doc, bookTitle());
    performance.mark('create:saved');
    if (!saved) {
      setStatus('Save cancelled.');
      return false;
    }
    store.markSaved(pages);
    shownSaved = savedMessage(saved, doc.length);
    setStatus(shownSaved, 'ok');
    return true;
  } catch (error) {
    console.error(error);
    setStatus(`Could not save the flipbook: ${error?.message ?? error}`, 'error');
    return false;
  } finally {
    setBusy();
    el.generate.disabled = false;
  }
}

export function bindCreate() {
  el.generate.addEventListener('click', createFlipbook);
  store.subscribe(forgetSavedOnChange);
}
