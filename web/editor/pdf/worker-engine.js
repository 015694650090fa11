// The features this renderer's engine lacks, taken before anything stands
// in for them (so first among the renderer's imports). The renderer sends
// them with its first message; the editor says what will not work.
import { WORKER_FEATURES, missingFeatures } from '../engine-features.js';

export const missingHere = missingFeatures(WORKER_FEATURES, self).map(({ name }) => name);
