// End to end: the real program in browser mode, its dashboard opened in headless Chromium
// through the printed address (token → cookie → page), the live figures moving.
// Usage: node browser_dashboard.mjs PROGRAM [PEER_ADDRESS ADAPTER]
// With PEER_ADDRESS and ADAPTER (run inside a network namespace), UDP traffic to the peer over
// the chosen adapter makes the byte counters move too; without them the session clock must.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM_ARGS, backEnd, sendTraffic, startProgram } from './program.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../frontend/package.json'));
const { chromium } = require('playwright-core');

const [program, peer, adapter] = process.argv.slice(2);

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
}


// A veth counts as virtual: choose it in the settings, as a user would, so that it is counted.
async function chooseAdapter(url) {
  const call = backEnd(url);
  const settings = await call('GetSettings');
  await call('SaveSettings', [{ ...settings, interface: adapter }]);
}


const text = (page, id) => page.$eval(`#${id}`, (el) => el.textContent.trim());

async function main() {
  const tmp = await mkdtemp(path.join(os.tmpdir(), 'sorvik-e2e-'));
  // Tests never reach beyond loopback: the latency target is a closed port on 127.0.0.1.
  await mkdir(path.join(tmp, 'data'));
  await writeFile(path.join(tmp, 'data', 'data.json'), '{"settings": {"latencyHost": "127.0.0.1:9"}}');
  const { child, dashboard } = startProgram(program, path.join(tmp, 'data'), tmp);
  let traffic = null;
  let browser;
  try {
    const url = await dashboard;
    if (peer) {
      await chooseAdapter(url);
      traffic = sendTraffic(peer);
    }
    // A fresh profile folder per run (playwright passes it as --user-data-dir).
    browser = await chromium.launchPersistentContext(path.join(tmp, 'chromium'), {
      executablePath: '/usr/bin/chromium',
      args: CHROMIUM_ARGS,
    });
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    // Operations that fail (500) are the page's to show; CSP refusals and missing files are ours.
    page.on('console', (m) => {
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) {
        problems.push(`console: ${m.text()}`);
      }
    });
    page.on('response', (r) => {
      const { pathname } = new URL(r.url());
      if (r.status() === 404 && pathname !== '/favicon.ico') problems.push(`404: ${pathname}`);
      if (r.status() >= 400) console.log(`${r.status()} ${pathname}`);
    });
    await page.goto(url);
    if (page.url().includes('token=')) fail(`the token stayed in the address: ${page.url()}`);
    await page.waitForFunction(() => document.documentElement.classList.contains('ready'),
      null, { timeout: 15000 });
    // The page's bridge went to the real back end, not the preview.
    await page.waitForFunction(() => (document.querySelector('#t-session-time')?.textContent ?? '').trim() !== '',
      null, { timeout: 10000 });
    const first = { clock: await text(page, 't-session-time'), today: await text(page, 't-today') };
    await page.waitForTimeout(3500);
    const later = { clock: await text(page, 't-session-time'), today: await text(page, 't-today') };
    console.log(`session clock ${first.clock} → ${later.clock}; today ${first.today} → ${later.today}`);
    if (first.clock === later.clock) fail('the session clock did not move');
    if (peer && first.today === later.today) fail('today\'s total did not move under traffic');
    for (const p of problems) fail(p);
  } finally {
    if (traffic) traffic();
    await browser?.close();
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
    await rm(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => fail(e.stack || String(e)));
