// A book parsed by parse5 behind the few DOM members the editor's book
// reading uses (localName, getAttribute, children, textContent), so that
// Node's tests read books as the editor's DOMParser gives them.
import { parse } from 'parse5';

const textOf = (node) => (node.nodeName === '#text' ? node.value : (node.childNodes ?? []).map(textOf).join(''));

class ParsedElement {
  constructor(node) {
    this.node = node;
  }

  get localName() {
    return this.node.tagName;
  }

  getAttribute(name) {
    return this.node.attrs.find((attr) => attr.name === name)?.value ?? null;
  }

  get children() {
    return this.node.childNodes.filter((child) => child.tagName).map((child) => new ParsedElement(child));
  }

  get textContent() {
    return textOf(this.node);
  }
}

/** The root element of the document `html`. */
export function parsedRoot(html) {
  return new ParsedElement(parse(html).childNodes.find((node) => node.tagName === 'html'));
}
