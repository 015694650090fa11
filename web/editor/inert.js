// The regions behind an overlay (the preview, the busy overlay) take no
// input while it shows. Overlays come and go independently, so a region
// stays inert while any of them still holds it.

/** @type {Map<HTMLElement, Set<string>>} */
const holders = new Map();

/** Makes `elements` inert on behalf of `owner` (`hold` true), or lets them go. */
export function holdInert(owner, elements, hold) {
  for (const element of elements) {
    let owners = holders.get(element);
    if (!owners) {
      owners = new Set();
      holders.set(element, owners);
    }
    if (hold) owners.add(owner);
    else owners.delete(owner);
    element.inert = owners.size > 0;
  }
}
