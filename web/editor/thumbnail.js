// The small picture the grid shows for an imported image: 240 px wide at
// most, JPEG on white, made once from the decoded image.
import { THUMB_QUALITY, thumbSize } from './raster.js';

/** A JPEG data URL of `image` (decoded) reduced to thumbnail size. */
export function thumbnailOf(image) {
  const { width, height } = thumbSize(image.naturalWidth, image.naturalHeight);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  try {
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, width, height);
    return canvas.toDataURL('image/jpeg', THUMB_QUALITY);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}
