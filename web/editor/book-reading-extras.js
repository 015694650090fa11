// What a saved book kept of its PDFs, read back into the form page records
// keep it in (pdf-extras.js): each page's text runs and links, with a link to another
// page of the book pointing at that page as a place in the book `doc`, and
// the contents entries by the page they lead to. Pure: Node's tests import it.

const childrenOf = (element) => Array.from(element?.children ?? []);
const hasClass = (element, name) => (element.getAttribute('class') ?? '').split(/\s+/).includes(name);

/** The page index that the reader's address `href` ("#page=3", "#page=cover", "#page=back") leads to, or null. */
export function pageOfAddress(href, count) {
  const match = /^#page=(cover|back|[0-9]+)$/.exec(href ?? '');
  if (!match) return null;
  if (match[1] === 'cover') return 0;
  const index = match[1] === 'back' ? count - 1 : Number(match[1]);
  return index >= 0 && index < count ? index : null;
}

/** The fractions of the page in a style such as "left:12.5%;top:3%;width:10%;height:2%", by property. */
function boxOf(style) {
  const box = {};
  for (const declaration of (style ?? '').split(';')) {
    const match = /^\s*(left|top|width|height)\s*:\s*(-?[0-9.]+)%\s*$/.exec(declaration);
    if (match) box[match[1]] = Number(match[2]) / 100;
  }
  return ['left', 'top', 'width', 'height'].every((name) => Number.isFinite(box[name])) ? box : null;
}

/**
 * Every page's text runs from the book's text data (its `#book-text`
 * block's text, if any: per page a list of `[x, y, w, h, text]` or null),
 * in the form page records keep them; the space the book put after a word
 * is part of the word. Pages beyond `count` or runs of another shape are
 * left out; data that is no JSON throws.
 */
export function readText(data, count) {
  const pages = Array.from({ length: count }, () => []);
  if (data === null) return pages;
  const parsed = JSON.parse(data);
  if (!Array.isArray(parsed)) throw new SyntaxError('the text data is no list');
  parsed.slice(0, count).forEach((runs, page) => {
    for (const run of Array.isArray(runs) ? runs : []) {
      if (!Array.isArray(run) || run.length !== 5) continue;
      const [x, y, w, h, str] = run;
      if ([x, y, w, h].every(Number.isFinite) && typeof str === 'string') pages[page].push({ str, x, y, w, h });
    }
  });
  return pages;
}

/** The links of one page (its `.page__links` element, if any) of a book of `count` pages. */
export function readLinks(layer, count, doc) {
  const links = [];
  for (const anchor of childrenOf(layer)) {
    if (!hasClass(anchor, 'page__link')) continue;
    const box = boxOf(anchor.getAttribute('style'));
    const href = anchor.getAttribute('href');
    if (!box || !href) continue;
    const place = { x: box.left, y: box.top, w: box.width, h: box.height };
    if (href.startsWith('#')) {
      const index = pageOfAddress(href, count);
      if (index !== null) links.push({ ...place, target: { doc, index } });
    } else {
      links.push({ ...place, href });
    }
  }
  return links;
}

// An entry's level is written as its indent: 14 px, and 16 px a level.
function depthOf(entry) {
  const match = /padding-left:\s*([0-9]+)px/.exec(entry.getAttribute('style') ?? '');
  return match ? Math.max(0, Math.round((Number(match[1]) - 14) / 16)) : 0;
}

/** Every element below `element` with class `name`, in document order. */
function below(element, name, out = []) {
  for (const child of childrenOf(element)) {
    if (hasClass(child, name)) out.push(child);
    else below(child, name, out);
  }
  return out;
}

/**
 * The contents list (its `#contents-list` element, if any) as outline
 * entries by the page they lead to, each with its place in the list as
 * its order.
 */
export function readContents(list, count) {
  const byPage = new Map();
  below(list, 'contents__entry').forEach((entry, order) => {
    const page = pageOfAddress(entry.getAttribute('href'), count);
    const title = below(entry, 'contents__title')[0]?.textContent ?? '';
    if (page === null || !title.trim()) return;
    if (!byPage.has(page)) byPage.set(page, []);
    byPage.get(page).push({ title, depth: depthOf(entry), order });
  });
  return byPage;
}
