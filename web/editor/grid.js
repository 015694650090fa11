// The page grid: one thumbnail per page. Thumbnails are kept by page id and
// only brought up to date on a change, so that one change to a book of
// hundreds of pages does not build and decode every thumbnail again.
import udomdiff from 'udomdiff';
import { el } from './elements.js';
import { hasBackCover, pageDescription } from './rules.js';

/** @type {Map<number, { element: HTMLLIElement, label: HTMLElement, remove: HTMLElement, badge: HTMLElement, shown: string }>} */
const thumbs = new Map();
/** The page id of each thumbnail element. */
const pageIds = new WeakMap();

function part(tag, className, text) {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function buildThumb(page) {
  const element = part('li', 'thumb');
  element.draggable = true;
  element.tabIndex = 0;
  element.title = page.name;
  pageIds.set(element, page.id);

  const handle = part('span', 'thumb__handle', '⋮⋮');
  handle.setAttribute('aria-hidden', 'true');

  const image = part('img', 'thumb__image');
  image.decoding = 'async';
  image.draggable = false;
  image.alt = page.name;
  // The small image made at import when there is one: decoding hundreds of
  // full pages would hold the grid still.
  image.src = page.thumb ?? page.src;

  const label = part('span', 'thumb__label');
  const remove = part('button', 'thumb__remove', '×');
  remove.type = 'button';
  const badge = part('span', 'thumb__badge');
  element.append(handle, image, label, remove);
  return { element, label, remove, badge, shown: '' };
}

/** Brings one thumbnail up to its page's place in the book; untouched when nothing about it changed. */
function updateThumb(thumb, position, count, selected) {
  const isCover = position === 0;
  const isBack = position === count - 1 && hasBackCover(count);
  const description = pageDescription(position, count);
  const shown = `${position}|${isBack}|${selected}|${description}`;
  if (thumb.shown === shown) return;
  thumb.shown = shown;
  const { element, label, remove, badge } = thumb;
  element.classList.toggle('thumb--cover', isCover);
  element.classList.toggle('thumb--back', isBack);
  element.classList.toggle('is-selected', selected);
  element.dataset.index = String(position);
  label.textContent = String(position + 1);
  remove.setAttribute('aria-label', `Remove ${description}`);
  if (isCover || isBack) {
    badge.className = isBack ? 'thumb__badge thumb__badge--back' : 'thumb__badge';
    badge.textContent = isBack ? 'Back cover' : 'Cover';
    if (!badge.isConnected) element.append(badge);
  } else {
    badge.remove();
  }
}

/** Redraws the grid for `pages`, reusing the thumbnails of pages it already shows. */
export function renderGrid(pages, selectedId) {
  const count = pages.length;
  const present = new Set();
  const wanted = pages.map((page, position) => {
    present.add(page.id);
    let thumb = thumbs.get(page.id);
    if (!thumb) {
      thumb = buildThumb(page);
      thumbs.set(page.id, thumb);
    }
    updateThumb(thumb, position, count, page.id === selectedId);
    return thumb.element;
  });
  for (const id of thumbs.keys()) {
    if (!present.has(id)) thumbs.delete(id);
  }
  udomdiff(el.grid, [...el.grid.children], wanted, (node) => node);
}

/** Moves the selection mark alone, for a change that selected another page. */
export function markSelected(pages, selectedId) {
  const count = pages.length;
  pages.forEach((page, position) => {
    const thumb = thumbs.get(page.id);
    if (thumb) updateThumb(thumb, position, count, page.id === selectedId);
  });
}

/** The thumbnail element that `target` lies in, or null. */
export function thumbOf(target) {
  return target instanceof Element ? target.closest('#grid .thumb') : null;
}

/** The page id a thumbnail element shows. */
export function idOfThumb(element) {
  return pageIds.get(element);
}

/** The thumbnail element of the page with `id`, or undefined. */
export function thumbOfId(id) {
  return thumbs.get(id)?.element;
}
