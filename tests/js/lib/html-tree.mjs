// Reading a generated book back with parse5: made-up page images, and small
// helpers over the parsed tree.

/** A PNG data URL of its own for `n`; the generator takes sources as they are. */
export const png = (n) => `data:image/png;base64,iVBORw0KGgo${'A'.repeat(n)}=`;
export const pagesOf = (count) => Array.from({ length: count }, (_, i) => png(i + 1));

export const attr = (node, name) => node.attrs?.find((a) => a.name === name)?.value;
export const textOf = (node) => (node.nodeName === '#text' ? node.value : (node.childNodes ?? []).map(textOf).join(''));

/** Every node below `node`, in document order, for which `pred` holds. */
export function all(node, pred, out = []) {
  for (const child of node.childNodes ?? []) {
    if (pred(child)) out.push(child);
    all(child, pred, out);
  }
  return out;
}

export const byClass = (root, name) => all(root, (n) => (attr(n, 'class') ?? '').split(' ').includes(name));
