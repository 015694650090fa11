// The editor's PDF page renderers: as many as the machine's cores allow
// (renderer-count.js), kept warm in one pool (render-pool.js), started once
// the editor is idle after loading and again whenever files are on their
// way. The first to start reports what its engine lacks.
import { RenderClient } from './render-client.js';
import { RenderPool } from './render-pool.js';
import { rendererCount } from './renderer-count.js';
import { reportRenderer, reportRendererFailure } from '../engine-check.js';

/** The count tests force with `?pdf-renderers=N` in the editor's address. */
const forced = Number.parseInt(new URLSearchParams(self.location.search).get('pdf-renderers'), 10);

const size = rendererCount(navigator.hardwareConcurrency, forced);
let reported = false;

function start() {
  const renderer = new RenderClient();
  renderer.ready.then((report) => {
    // Tests and benchmarks wait on these marks for warm renderers.
    performance.mark('pdf-renderer:ready', { detail: { renderers: size } });
    if (!reported) reportRenderer(report);
    reported = true;
  }, (error) => {
    if (!reported) reportRendererFailure(error);
    reported = true;
  });
  return renderer;
}

export const renderers = new RenderPool({ size, start });

/** Starts the renderers once the editor has loaded and nothing else is waiting. */
export function warmWhenIdle() {
  const idle = () => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => renderers.warm(), { timeout: 1000 });
    else setTimeout(() => renderers.warm(), 0);
  };
  if (document.readyState === 'complete') idle();
  else window.addEventListener('load', idle, { once: true });
}
