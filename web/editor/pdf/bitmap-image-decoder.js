// A stand-in for WebCodecs' ImageDecoder where the engine has none
// (WebKitGTK): PDF.js then hands the JPEG photos of a PDF to the engine's
// own decoder, through createImageBitmap, instead of decoding them in
// JavaScript, several times slower. It covers what PDF.js uses: JPEG only,
// one still frame, an optional smaller size, `decode` and `close`.
// Imported before PDF.js, which looks for ImageDecoder as it loads.

class BitmapImageDecoder {
  #data;
  #options;

  static isTypeSupported(type) {
    return Promise.resolve(type === 'image/jpeg');
  }

  constructor({ data, type, desiredWidth, desiredHeight }) {
    this.#data = new Blob([data], { type });
    // PDF.js asks for huge photos at a reduced size.
    this.#options = desiredWidth ? { resizeWidth: desiredWidth, resizeHeight: desiredHeight, resizeQuality: 'high' } : {};
  }

  async decode() {
    return { image: await createImageBitmap(this.#data, this.#options) };
  }

  close() {
    this.#data = null;
  }
}

if (typeof globalThis.ImageDecoder === 'undefined' && typeof globalThis.createImageBitmap === 'function') {
  globalThis.ImageDecoder = BitmapImageDecoder;
}
