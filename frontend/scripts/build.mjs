// Bundles the page into dist/: index.html, assets/app.js, assets/app.css and
// the Inter subsets the style sheet declares. Deterministic: the same sources
// give the same bytes, so the program can embed dist/ as it stands.
import { build } from 'esbuild';
import { rm, mkdir, copyFile, readdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const dist = path.join(root, 'dist');

await rm(dist, { recursive: true, force: true });
await mkdir(path.join(dist, 'assets'), { recursive: true });

const common = {
  bundle: true,
  minify: true,
  legalComments: 'none',
  logLevel: 'warning',
  absWorkingDir: root,
  outdir: path.join(dist, 'assets'),
};

await build({
  ...common,
  entryPoints: { app: 'src/main.js' },
  format: 'esm',
  target: ['es2022', 'chrome100', 'safari15'],
});

await build({
  ...common,
  entryPoints: { app: 'src/style.css' },
  loader: { '.woff2': 'file' },
  assetNames: '[name]',
  target: ['chrome100', 'safari15'],
});

await copyFile(path.join(root, 'index.html'), path.join(dist, 'index.html'));

const files = (await readdir(path.join(dist, 'assets'))).sort();
console.log(`dist/index.html\n${files.map((f) => `dist/assets/${f}`).join('\n')}`);
