// Shared set-up for the browser tests: dist/ served on 127.0.0.1 and one
// headless Chromium per test file.
import { before, after } from 'node:test';
import { access } from 'node:fs/promises';
import path from 'node:path';
import { serve, DIST, SRC } from '../../scripts/serve.mjs';
import { launch } from '../../scripts/browser.mjs';

/**
 * @param {{api?: Parameters<typeof serve>[0]['api']}} [opts]
 * @returns {{url: string, newPage: Awaited<ReturnType<typeof launch>>['newPage']}}
 */
export function useBrowser(opts = {}) {
  const env = { url: '', newPage: null };
  let server;
  let browser;
  before(async () => {
    await access(path.join(DIST, 'index.html')).catch(() => {
      throw new Error('frontend/dist is missing: run `npm run build` first');
    });
    server = await serve({ api: opts.api, mounts: { '/src/': SRC } });
    browser = await launch();
    env.url = server.url;
    env.newPage = browser.newPage;
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  return env;
}

/** Opens the page and waits for the start-up sequence to finish. */
export async function openReady(env, opts = {}) {
  const page = await env.newPage(opts);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(env.url);
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
  page.errors = errors;
  return page;
}

/** The key of the view whose section is active. */
export const activeView = (page) => page.evaluate(() => {
  const v = document.querySelector('.view.active');
  const n = document.querySelector('.nav-item.active');
  return { view: v && v.id.replace('view-', ''), nav: n && n.dataset.view, count: document.querySelectorAll('.view.active').length };
});
