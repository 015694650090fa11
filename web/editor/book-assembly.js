// From the editor's state to the generator's options: the one place that
// decides what a book is made of, for create, preview and the tests that
// open a book and make it again. Pure: Node's tests import it.
import { generatorOptions } from './book-options.js';
import { bookRecord } from './book-record.js';
import { DEFAULT_TITLE } from '../book/generator.js';

/** A page opened from a phone-optimised book has its optimised image already. */
export const isOptimised = (page) => page.optimised === true;

/**
 * The `BookOptions` for `pages` (page records) shown with the images
 * `sources`, `optimised[i]` telling that image i is a phone-optimised one,
 * the title field's `title` and the option `states` (by id). The frame
 * ratio comes from the first page's stored size, also when its image was
 * optimised.
 */
export function bookOptions({ pages, sources, optimised = pages.map(isOptimised), title, states }) {
  const cover = pages[0];
  return {
    title: title.trim() || DEFAULT_TITLE,
    pages: sources,
    ratio: cover ? cover.width / cover.height : 1,
    ...generatorOptions(states, pages),
    record: bookRecord({ pages, title, states, optimised }),
  };
}
