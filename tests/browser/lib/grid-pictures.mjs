// What the editor's grid shows, read on its pixels, in any engine: the
// function runs inside the editor page (Playwright's evaluate, or the test
// host's), so it uses nothing from outside its own body.

/**
 * In the editor page: the mean colour, [r, g, b], of each grid picture inside
 * `box` ([left, top, right, bottom] as fractions of the picture). An average,
 * so it reads the same on a thumbnail as on the full page.
 */
export async function gridPictureColours(box) {
  return Promise.all([...document.querySelectorAll('#grid .thumb__image')].map(async (image) => {
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const [left, top, right, bottom] = box;
    const x = Math.floor(left * canvas.width);
    const y = Math.floor(top * canvas.height);
    const { data } = context.getImageData(x, y, Math.ceil(right * canvas.width) - x, Math.ceil(bottom * canvas.height) - y);
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; c += 1) sum[c] += data[i + c];
    return sum.map((value) => value / (data.length / 4));
  }));
}

/** How dark a colour is: 0 for white, 1 for black. */
export const inkOfColour = ([r, g, b]) => 1 - (r * 0.3 + g * 0.59 + b * 0.11) / 255;
