// Builds the page that the host compiles into its executable:
//   <outdir>/index.html, <outdir>/*.svg, <outdir>/assets/main.js, <outdir>/assets/main.css and the font
//   files the stylesheet refers to. Usage: node scripts/build-ui.mjs [--outdir DIR] (default build/ui).
// The host serves these files under a Content-Security-Policy of default-src 'self', so the page carries
// no inline script or style and every font is a file of its own next to the stylesheet.

import { copyFile, mkdir, readFile, readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import * as esbuild from 'esbuild';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const { values } = parseArgs({
  options: { outdir: { type: 'string', default: 'build/ui' } },
});
const outdir = path.resolve(values.outdir);
const assetsDir = path.join(root, 'assets');

// Start clean so that files of an earlier build (renamed fonts, removed images) never get embedded. Only
// what this script writes is removed: the output directory may also be CMake's binary directory of ui/.
await mkdir(outdir, { recursive: true });
for (const name of await readdir(outdir)) {
  if (name === 'assets' || name === 'index.html' || name.endsWith('.svg')) {
    await rm(path.join(outdir, name), { recursive: true, force: true });
  }
}
await mkdir(path.join(outdir, 'assets'), { recursive: true });

// The font packages offer every face as woff2 with a woff fallback. The web view reads woff2, so the
// fallback would only double the fonts embedded in the executable: drop it from their stylesheets.
const woff2Only = {
  name: 'woff2-only',
  setup(build) {
    build.onLoad({ filter: /[\\/]@fontsource[\\/].*\.css$/ }, async (args) => {
      const css = await readFile(args.path, 'utf8');
      return { contents: css.replace(/,\s*url\([^)]*\.woff\)\s*format\(['"]woff['"]\)/g, ''), loader: 'css' };
    });
  },
};

const result = await esbuild.build({
  absWorkingDir: root,
  entryPoints: { main: 'ui/main.tsx' },
  outdir: path.join(outdir, 'assets'),
  bundle: true,
  format: 'esm',
  minify: true,
  sourcemap: false,
  legalComments: 'none',
  // The oldest engine we ship on is WebKitGTK 2.40-era WebKit, roughly Safari 16.
  target: ['safari16'],
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.woff2': 'file', '.woff': 'file', '.svg': 'file', '.png': 'file' },
  assetNames: '[name]-[hash]',
  // Fonts and images referenced from CSS resolve next to main.css, the path the page is served from.
  publicPath: '/assets',
  define: { 'process.env.NODE_ENV': '"production"' },
  logLevel: 'warning',
  metafile: true,
  plugins: [woff2Only],
});

await copyFile(path.join(assetsDir, 'index.html'), path.join(outdir, 'index.html'));
for (const name of await readdir(assetsDir)) {
  if (name.endsWith('.svg')) await copyFile(path.join(assetsDir, name), path.join(outdir, name));
}

const outputs = Object.keys(result.metafile.outputs).length;
console.log(
  `build-ui: ${outputs} bundle files and the page written to ${path.relative(root, outdir) || '.'}`,
);
