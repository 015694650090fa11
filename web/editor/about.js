// The about and open-source dialogs, and links that leave the app for the
// system browser.
import { el } from './elements.js';
import { countPhrase } from './rules.js';
import { openDialog } from './dialogs.js';
import { platform } from './platform.js';

// Components that name an entry in the open-source list when they are
// among its components: what the program is chiefly built on.
const HEADLINE_NAMES = ['page-flip', 'pdfjs-dist', 'WebKitGTK', 'GTK'];
const JAVASCRIPT_SUFFIX = ' (JavaScript)';

/** The component an entry is labelled by, without the JavaScript marker. */
function headlineComponent(components) {
  const headline = components.find((component) => HEADLINE_NAMES.some((name) => component.startsWith(`${name} `)))
    ?? components[0] ?? '';
  return headline.endsWith(JAVASCRIPT_SUFFIX) ? headline.slice(0, -JAVASCRIPT_SUFFIX.length) : headline;
}

function entryLabel(entry) {
  const others = entry.components.length > 1 ? ' and others' : '';
  return `${entry.name} · ${headlineComponent(entry.components)}${others}`;
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function ossItem(entry) {
  const item = element('details', 'oss__item');
  const head = element('summary', 'oss__head');
  const chevron = element('span', 'oss__chevron', '›');
  chevron.setAttribute('aria-hidden', 'true');
  const name = element('span', 'oss__name', entryLabel(entry));
  name.title = entryLabel(entry);
  head.append(chevron, name, element('span', 'oss__count', countPhrase(entry.components.length, 'component')));
  item.append(head);
  // Licence texts run to tens of kilobytes; an item's body is built the first
  // time it is opened and then kept.
  item.addEventListener('toggle', () => {
    if (!item.open || item.querySelector('.oss__body')) return;
    const body = element('div', 'oss__body');
    body.append(
      element('p', 'oss__components', entry.components.join(' · ')),
      element('pre', 'oss__text', entry.text),
    );
    item.append(body);
  });
  return item;
}

let ossRequested = false;

/** Opens the open-source dialog; the list is loaded and built on the first opening only. */
export async function openOssDialog() {
  openDialog(el.oss);
  if (ossRequested) return;
  // Marked before loading, so a failed load is not tried again.
  ossRequested = true;
  let list;
  try {
    ({ default: list } = await import('./generated/licenses.js'));
  } catch (error) {
    console.error(error);
    return;
  }
  el.ossSummary.textContent = `${list.componentCount} components under ${list.entries.length} license texts`;
  el.ossList.replaceChildren(...list.entries.map(ossItem));
}

function onDocumentClick(event) {
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return;
  const link = target.closest('a[data-external]');
  if (link) {
    event.preventDefault();
    platform.openLink(link.href);
    return;
  }
  if (target.closest('[data-open-oss]')) openOssDialog();
  else if (target.closest('[data-open-about]')) openDialog(el.about);
}

export function bindAbout() {
  document.addEventListener('click', onDocumentClick);
}
