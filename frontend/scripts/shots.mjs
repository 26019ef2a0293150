// Screenshots of the page at the two design sizes in both themes, for looking
// at, not for comparing: `npm run build && npm run shots` writes shots/*.png.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { launch } from './browser.mjs';

const out = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'shots');
await mkdir(out, { recursive: true });
const SIZES = [[1100, 720], [860, 600]];
const THEMES = ['dark', 'light'];
const VIEWS = (process.env.VIEWS || 'overview,usage').split(',');

const server = await serve();
const browser = await launch();
try {
  for (const [width, height] of SIZES) {
    for (const theme of THEMES) {
      for (const view of VIEWS) {
        const page = await browser.newPage({ width, height, view });
        await page.goto(server.url);
        await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
        await page.evaluate((t) => window.sorvikPreview.page.patchSettings({ theme: t }, { quiet: true }), theme);
        // Let a few live samples arrive so the figures are not placeholders.
        await page.waitForFunction(() => document.getElementById('tb-down').textContent !== '—', null, { timeout: 5000 });
        await page.waitForTimeout(Number(process.env.SETTLE_MS || 2500));
        const file = path.join(out, `${view}-${width}x${height}-${theme}.png`);
        await page.screenshot({ path: file });
        console.log(file);
        await page.close();
      }
    }
  }
  // The compact widget at its own window size, after a minute of samples would
  // have filled its chart: a few seconds are enough to see the shape.
  for (const theme of THEMES) {
    const page = await browser.newPage({ width: 300, height: 132 });
    await page.goto(server.url);
    await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
    await page.evaluate(async (t) => {
      window.sorvikPreview.page.patchSettings({ theme: t }, { quiet: true });
      await window.sorvikPreview.app.SetCompact(true);
    }, theme);
    await page.waitForFunction(() => document.documentElement.classList.contains('is-compact'));
    await page.waitForFunction(() => document.getElementById('cw-today').textContent !== '—', null, { timeout: 5000 });
    await page.waitForTimeout(Number(process.env.SETTLE_MS || 2500));
    const file = path.join(out, `compact-300x132-${theme}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
  // The floating parts: toasts of every kind, and a danger dialog over them.
  for (const theme of process.env.NO_OVERLAYS ? [] : THEMES) {
    const page = await browser.newPage({ width: 1100, height: 720, view: 'usage' });
    await page.goto(server.url);
    await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
    await page.evaluate((t) => {
      const { showToast, confirmDialog, patchSettings } = window.sorvikPreview.page;
      patchSettings({ theme: t }, { quiet: true });
      showToast('Settings saved', { kind: 'success', timeout: 60000 });
      showToast('82% of your cap used — 17.6 GB left.', { kind: 'warn', title: 'Approaching data cap', timeout: 60000 });
      showToast("couldn't update Windows startup entry: access denied", { kind: 'danger', title: "Couldn't save", timeout: 60000 });
      confirmDialog({ title: 'Erase all usage history?', body: 'Every daily and hourly record will be deleted. This cannot be undone — export a CSV first if you want a copy.', confirm: 'Erase history', danger: true });
    }, theme);
    await page.waitForTimeout(800);
    const file = path.join(out, `overlays-1100x720-${theme}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
