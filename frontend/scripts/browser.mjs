// Launches Debian's Chromium headless through playwright-core, with a fresh
// temporary profile each time. Never downloads a browser.
import { chromium } from 'playwright-core';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

export const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

/**
 * @returns {Promise<{context: import('playwright-core').BrowserContext,
 *   newPage: (o?: {width?: number, height?: number, view?: string|null, init?: Function, arg?: any}) => Promise<import('playwright-core').Page>,
 *   close: () => Promise<void>}>}
 */
export async function launch() {
  const profile = await mkdtemp(path.join(tmpdir(), 'sorvik-page-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1100, height: 720 },
  });
  return {
    context,
    /** A tab whose first load starts from empty storage, with `bt-view` set when asked. */
    async newPage({ width = 1100, height = 720, view = null, init, arg } = {}) {
      const page = await context.newPage();
      await page.setViewportSize({ width, height });
      await page.addInitScript((v) => {
        if (sessionStorage.getItem('sorvik-test-init')) return;
        sessionStorage.setItem('sorvik-test-init', '1');
        localStorage.clear();
        if (v !== null) localStorage.setItem('bt-view', v);
      }, view);
      if (init) await page.addInitScript(init, arg);
      return page;
    },
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
