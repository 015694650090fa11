// The product's own texts, kept in one record and put into the page once at
// start-up. Elements name the text they show with `data-brand="<key>"`.
import pkg from './package.js';

const website = 'vellumo.app';

export const BrandStrings = Object.freeze({
  name: 'Vellumo',
  descriptor: 'Flipbook Creator',
  tagline: 'Turn pages into experiences.',
  onboarding: 'Turn your images or PDFs into an interactive flipbook.',
  version: pkg.version,
  website,
  websiteUrl: `https://${website}`,
  company: 'Larkspur Labs',
  // The year comes from the local clock when the page loads, so a build never
  // carries a stale year. Kept short: it shares one line of the about dialog
  // with the open-source link.
  copyright: `© ${new Date().getFullYear()} Larkspur Labs`,
});

/** Sets the document title and the text of every `data-brand` element under `root`. */
export function applyBrand(root = document) {
  document.title = BrandStrings.name;
  const elements = [...root.querySelectorAll('[data-brand]')];
  if (root instanceof Element && root.matches('[data-brand]')) elements.unshift(root);
  for (const element of elements) {
    const key = element.dataset.brand;
    if (!Object.hasOwn(BrandStrings, key)) continue;
    element.textContent = BrandStrings[key];
    if (key === 'website' && element instanceof HTMLAnchorElement) element.href = BrandStrings.websiteUrl;
  }
}
