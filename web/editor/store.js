// The one owner of the book's page list and selection, with the history that
// undo and redo walk. Every change goes through here and is announced to the
// subscribers, which redraw. Pure, so Node tests import it without a page.
import { moveItem } from './rules.js';

/** Steps kept for undo; older ones are forgotten. */
export const HISTORY_LIMIT = 100;

/**
 * @typedef {{ id: number, name: string, src: string, width: number, height: number, thumb?: string }} PageEntry
 * @typedef {{ pages: readonly PageEntry[], selectedId: number | null }} PageState
 * @typedef {{ kind: string, title?: string, added?: PageEntry[] }} Change
 */

/**
 * A page store. States are never changed in place: each change makes a new
 * state with a new page array, so a history step is just the two states it
 * went between, and "unchanged since the save" is one identity test.
 */
export function createPageStore() {
  /** @type {PageState} */
  let state = { pages: [], selectedId: null };
  let undoSteps = [];
  let redoSteps = [];
  let savedPages = state.pages;
  const listeners = new Set();

  function announce(change) {
    for (const listener of listeners) listener(change);
  }

  /** Records a step from the current state to `next` and announces it. */
  function commit(kind, next, extra = {}) {
    undoSteps.push({ kind, before: state, after: next, title: extra.title });
    if (undoSteps.length > HISTORY_LIMIT) undoSteps.shift();
    redoSteps = [];
    state = next;
    announce({ kind, added: extra.added });
  }

  function positionOfId(id) {
    return state.pages.findIndex((page) => page.id === id);
  }

  return {
    get pages() { return state.pages; },
    get selectedId() { return state.selectedId; },
    get canUndo() { return undoSteps.length > 0; },
    get canRedo() { return redoSteps.length > 0; },

    /** Position of the page with `id`, or -1. */
    positionOf: positionOfId,

    /** Called with every change; returns the function that stops it. */
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    /** Appends an import batch: one step, however many pages. */
    add(batch) {
      if (batch.length === 0) return;
      commit('add', { ...state, pages: [...state.pages, ...batch] }, { added: batch });
    },

    /**
     * Removes the page at `position`. A removed selected page hands the
     * selection to the page now at its place, or to the new last page.
     */
    remove(position) {
      const removed = state.pages[position];
      if (!removed) return;
      const pages = state.pages.filter((_, index) => index !== position);
      let { selectedId } = state;
      if (removed.id === selectedId) selectedId = pages[Math.min(position, pages.length - 1)]?.id ?? null;
      commit('remove', { pages, selectedId });
    },

    /** Moves the page at `from` to `target`, counted in the list before the move. Nothing moved, nothing recorded. */
    move(from, target) {
      const count = state.pages.length;
      if (!(from >= 0 && from < count) || !(target >= 0 && target <= count)) return;
      if (target === from || target === from + 1) return;
      commit('move', { ...state, pages: moveItem(state.pages, from, target) });
    },

    /** Makes the page at `position` the cover; the others keep their order. */
    setCover(position) {
      if (!(position > 0 && position < state.pages.length)) return;
      commit('cover', { ...state, pages: moveItem(state.pages, position, 0) });
    },

    /** "Start Over". `title` is the book title it clears, given back by undo. */
    reset(title = '') {
      if (state.pages.length === 0 && title === '') return;
      commit('reset', { pages: [], selectedId: null }, { title: { before: title, after: '' } });
    },

    /** Selects a page by id (or none). Not a step of the history. */
    select(id) {
      if (id === state.selectedId) return;
      state = { ...state, selectedId: id };
      announce({ kind: 'select' });
    },

    undo() {
      const step = undoSteps.pop();
      if (!step) return false;
      redoSteps.push(step);
      state = step.before;
      announce({ kind: 'undo', title: step.title?.before });
      return true;
    },

    redo() {
      const step = redoSteps.pop();
      if (!step) return false;
      undoSteps.push(step);
      state = step.after;
      announce({ kind: 'redo', title: step.title?.after });
      return true;
    },

    /** Remembers `pages` (a state's page array) as the last saved book. */
    markSaved(pages) {
      savedPages = pages;
    },

    /** Whether closing now would lose pages: there are pages, and they are not the ones last saved. */
    get hasUnsavedPages() {
      return state.pages.length > 0 && state.pages !== savedPages;
    },
  };
}
