// What PDF.js needs from a document when it draws inside a worker, where
// there is none: canvases for its scratch work, and filters.

/** PDF.js's scratch canvases (soft masks, patterns, groups) as OffscreenCanvases. */
export class OffscreenCanvasFactory {
  create(width, height) {
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext('2d', { willReadFrequently: true }) };
  }

  reset(entry, width, height) {
    if (!entry.canvas) throw new Error('Canvas is not specified');
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    entry.canvas.width = width;
    entry.canvas.height = height;
  }

  destroy(entry) {
    if (!entry.canvas) throw new Error('Canvas is not specified');
    // Zero size gives the pixels back at once rather than at collection.
    entry.canvas.width = 0;
    entry.canvas.height = 0;
    entry.canvas = null;
    entry.context = null;
  }
}

/**
 * No SVG filters: they live in a document. PDF.js then does soft masks and
 * knock-outs on the pixels itself; only transfer functions (rare, and gone
 * from PDF 2.0) are left out.
 */
export class NoFilterFactory {
  addFilter() { return 'none'; }
  addHCMFilter() { return 'none'; }
  addAlphaFilter() { return 'none'; }
  addLuminosityFilter() { return 'none'; }
  addKnockoutFilter() { return 'none'; }
  addHighlightHCMFilter() { return 'none'; }
  addSelectionHCMFilter() { return 'none'; }
  addSelectionFilter() { return 'none'; }
  createSelectionStyle() { return null; }
  destroy() {}
}
