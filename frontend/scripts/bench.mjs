// Draw-time figures in headless Chromium: one LiveChart pass over 900 points
// (a full 15-minute window) and one BarChart draw of 90 bars, median of 200
// passes each; plus the sizes of what the program embeds.
import { readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { serve, DIST, SRC } from './serve.mjs';
import { launch } from './browser.mjs';

const server = await serve({ mounts: { '/src/': SRC } });
const browser = await launch();
try {
  const page = await browser.newPage({ width: 1100, height: 720 });
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
  const figures = await page.evaluate(async () => {
    const { LiveChart } = await import('/src/charts/live.js');
    const { BarChart } = await import('/src/charts/bar.js');
    const { fmtRateShort, fmtBytes } = await import('/src/format.js');
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:0;top:0;width:1000px;height:600px;z-index:99999;background:var(--bg)';
    const c1 = document.createElement('canvas');
    const c2 = document.createElement('canvas');
    for (const c of [c1, c2]) c.style.cssText = 'display:block;width:1000px;height:280px';
    box.append(c1, c2);
    document.body.append(box);
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    const time = (fn) => {
      const xs = [];
      for (let i = 0; i < 10; i++) fn();
      for (let i = 0; i < 200; i++) {
        const t0 = performance.now();
        fn();
        xs.push(performance.now() - t0);
      }
      return median(xs);
    };

    const live = new LiveChart(c1, { windowSec: 900, fmt: fmtRateShort });
    live.resize();
    const now = Date.now();
    for (let i = 899; i >= 0; i--) {
      const d = (Math.sin(i / 9) * 0.5 + 0.7) * 1.8 * 1048576 * (0.6 + Math.random() * 0.8);
      live.push({ t: now - 1000 - i * 1000, d, u: d * 0.12 });
    }
    live.pointer = { x: 500, cx: 500, cy: 100 };
    // Canvas commands are recorded and rasterised later; reading one pixel
    // back forces the raster work into the measured time as well.
    const flush = (c) => c.getContext('2d').getImageData(0, 0, 1, 1);
    const liveMs = time(() => live.draw(now));
    const liveFlushMs = time(() => { live.draw(now); flush(c1); });

    const bar = new BarChart(c2, { fmt: (v) => fmtBytes(v, 0) });
    bar.resize();
    const items = Array.from({ length: 90 }, (_, i) => ({ key: i, down: (1 + Math.random()) * 2e9, up: 3e8, label: String(i) }));
    bar.setData(items);
    bar.progress = 1;
    const barMs = time(() => bar.draw());
    const barFlushMs = time(() => { bar.draw(); flush(c2); });
    return { liveMs, liveFlushMs, barMs, barFlushMs, dpr: devicePixelRatio };
  });
  const assets = path.join(DIST, 'assets');
  const files = await readdir(assets);
  const size = async (f) => (await stat(path.join(assets, f))).size;
  let fonts = 0;
  for (const f of files.filter((x) => x.endsWith('.woff2'))) fonts += await size(f);
  const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
  console.log(`LiveChart draw, 900 points (median of 200): ${figures.liveMs.toFixed(2)} ms, ${figures.liveFlushMs.toFixed(2)} ms with raster`);
  console.log(`BarChart draw, 90 bars (median of 200):     ${figures.barMs.toFixed(2)} ms, ${figures.barFlushMs.toFixed(2)} ms with raster`);
  console.log(`device pixel ratio: ${figures.dpr}`);
  console.log(`assets/app.js:  ${kb(await size('app.js'))}`);
  console.log(`assets/app.css: ${kb(await size('app.css'))}`);
  console.log(`fonts (7 woff2): ${kb(fonts)}`);
} finally {
  await browser.close();
  await server.close();
}
