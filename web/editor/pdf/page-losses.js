// PDF.js reports what it skipped over while drawing only as console
// warnings; these say a page was drawn without an image, or without the
// rest of its content. A warning about content names its task, and so its
// page: a worker reads one page's text while it draws the next, and a
// warning is laid to the page it is about, never to whichever is being
// drawn. Pure: Node's tests import it.

const IMAGE_LOST = /^Warning: (Unable to decode (inline )?image|Dependent image isn't ready yet)/;
const CONTENT_LOST = /^Warning: getOperatorList - ignoring errors during "([^"]*)"/;
// PDF.js names a page's drawing task after its 0-based index.
const TASK_PAGE = /\bpage (\d+)\b/;

/**
 * What a console warning of PDF.js says was lost: `{ kind, page }`, `kind`
 * being 'image' or 'content' and `page` the 1-based page it names (null:
 * the page being drawn); null for any other warning.
 */
export function lossOf(text) {
  if (typeof text !== 'string') return null;
  const content = CONTENT_LOST.exec(text);
  if (content) {
    const named = TASK_PAGE.exec(content[1]);
    return { kind: 'content', page: named ? Number(named[1]) + 1 : null };
  }
  return IMAGE_LOST.test(text) ? { kind: 'image', page: null } : null;
}

/** The worse of two losses of a page: content over an image, either over none. */
export function worseLoss(kept, added) {
  return kept === 'content' || added === null ? kept : added;
}
