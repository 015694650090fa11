// Builds the served tree: /index.html, /splash.html and hashed files under
// /assets/, with no inline script in either page.
import { defineConfig } from 'vite';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dataFiles } from '../scripts/pdfjs-data.mjs';

const here = (path) => fileURLToPath(new URL(path, import.meta.url));

// PDF.js's decoders, CMaps, fonts and colour profile, served at /pdfjs/
// under the names PDF.js asks for (so without content-hash tags).
const pdfjsData = {
  name: 'pdfjs-data',
  generateBundle() {
    for (const { path, file } of dataFiles(here('../node_modules/pdfjs-dist'))) {
      this.emitFile({ type: 'asset', fileName: `pdfjs/${path}`, source: readFileSync(file) });
    }
  },
};

// The pages live in their own folders; the host serves them at the root.
const pagesAtRoot = {
  name: 'pages-at-root',
  enforce: 'post',
  generateBundle(_options, bundle) {
    for (const file of Object.values(bundle)) {
      if (file.fileName.endsWith('.html')) file.fileName = file.fileName.split('/').pop();
    }
  },
};

export default defineConfig({
  root: here('.'),
  base: '/',
  publicDir: here('assets/site'),
  logLevel: 'warn',
  plugins: [pagesAtRoot, pdfjsData],
  // The PDF page renderers are module workers with PDF.js inside.
  worker: {
    format: 'es',
    rollupOptions: { output: { entryFileNames: 'assets/[name]-[hash].js', chunkFileNames: 'assets/[name]-[hash].js' } },
  },
  build: {
    outDir: here('../build/web'),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    chunkSizeWarningLimit: 8192,
    rollupOptions: {
      input: {
        main: here('editor/index.html'),
        splash: here('splash/splash.html'),
      },
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        manualChunks(id) {
          if (id.endsWith('/package.json') || id.endsWith('/editor/package.js')) return 'package';
          return undefined;
        },
      },
    },
  },
});
