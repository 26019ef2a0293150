// End to end: the real program in browser mode over a fixture history. The overview's tiles
// and the usage view's figures must show what the back end's own queries answer, formatted by the
// page's formatters; live samples must move the title-bar figures; screenshots of both views.
// Usage: node views_fixture.mjs PROGRAM [PEER_ADDRESS ADAPTER]
// With PEER_ADDRESS and ADAPTER (inside a network namespace) the rates come from real UDP traffic
// over that adapter; without them only the arrival of live samples can be seen.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM_ARGS, backEnd, sendTraffic, startProgram } from './program.mjs';
import {
  MB, dateKey, fixed, fmtBytes, longDate, shortDate,
} from '../../frontend/src/format.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../frontend/package.json'));
const { chromium } = require('playwright-core');

const [program, peer, adapter] = process.argv.slice(2);
const VIEWPORT = { width: 1100, height: 720 };
const FIXTURE_DAYS = 40;
const HOURLY_DAYS = 3;
// Tests never reach beyond loopback: the latency target is a closed port on 127.0.0.1.
const SETTINGS = {
  startupDefaulted: true, launchAtStartup: false, latencyHost: '127.0.0.1:9', monthlyCapGB: 100,
};
const SHOTS = process.env.SORVIK_E2E_SHOTS || path.join(os.tmpdir(), 'sorvik-e2e-shots');

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
}

// ---- fixture ----------------------------------------------------------------------------------

const daysAgo = (n) => {
  const d = new Date();
  return dateKey(new Date(d.getFullYear(), d.getMonth(), d.getDate() - n));
};

// Varied, deterministic figures in the hundreds of megabytes to a few gigabytes, with idle days,
// so that the active-day count, the average and the busiest day all mean something.
function dayFigures(n) {
  if (n % 6 === 4) return { down: 0, up: 0 };
  const down = Math.round((((n * 7919) % 23) + 2) * 137 * MB + n * 4099);
  return { down, up: Math.round(down * (0.08 + (n % 5) * 0.03)) };
}

// The day's figures spread over hours 0..lastHour, the remainder in the last one so that the
// hours add up to the day exactly.
function spreadHours(total, lastHour) {
  const hours = Array.from({ length: 24 }, () => ({ down: 0, up: 0 }));
  const weights = hours.map((_, hr) => (hr <= lastHour ? 1 + ((hr * 5) % 7) : 0));
  const sum = weights.reduce((a, b) => a + b, 0);
  for (const k of ['down', 'up']) {
    let left = total[k];
    for (let hr = 0; hr < lastHour; hr++) {
      const part = Math.floor((total[k] * weights[hr]) / sum);
      hours[hr][k] = part;
      left -= part;
    }
    hours[lastHour][k] = left;
  }
  return hours;
}

function buildFixture() {
  const history = {};
  const hourly = {};
  for (let n = FIXTURE_DAYS - 1; n >= 0; n--) {
    const date = daysAgo(n);
    const f = dayFigures(n);
    history[date] = { date, ...f };
    if (n < HOURLY_DAYS) hourly[date] = spreadHours(f, n === 0 ? new Date().getHours() : 23);
  }
  return { history, hourly, settings: SETTINGS, speedTests: null };
}

// ---- the program and its back end --------------------------------------------------------------




// ---- expectations ------------------------------------------------------------------------------

const total = (d) => (d.down || 0) + (d.up || 0);

// What the today, week and cycle tiles must read, from the summary alone.
function expectedTiles(sum) {
  const now = total(sum.today);
  const before = total(sum.yestSoFar);
  const pct = before > 0 ? Math.round(((now - before) / before) * 100) : null;
  return {
    't-today': fmtBytes(now),
    't-today-d': fmtBytes(sum.today.down),
    't-today-u': fmtBytes(sum.today.up),
    't-today-delta': pct === null ? '' : `${pct >= 0 ? '+' : ''}${pct}%`,
    't-week': fmtBytes(total(sum.week)),
    't-cycle': fmtBytes(total(sum.cycle)),
    't-cycle-of': `${fixed(sum.cycle.pct, 0)}% of ${SETTINGS.monthlyCapGB} GB`,
    't-cycle-days': `day ${sum.cycle.daysElapsed}/${sum.cycle.daysTotal}`,
  };
}

// What the usage figures must read for a run of days from GetHistory (oldest first).
function expectedFigures(days) {
  const sum = days.reduce((s, d) => s + total(d), 0);
  const active = days.filter((d) => total(d) > 0);
  const top = Math.max(0, ...days.map(total));
  const busiest = days.find((d) => total(d) === top);
  return {
    'k-total': fmtBytes(sum),
    'k-range': `${shortDate(days[0].date)} – ${shortDate(days[days.length - 1].date)}`,
    'k-avg': fmtBytes(active.length ? sum / active.length : 0),
    'k-active': `${active.length} of ${days.length} days active`,
    'k-peak': fmtBytes(top),
    'k-peak-date': top > 0 ? longDate(busiest.date) : '—',
  };
}

// The back end must answer with the fixture itself before the page is judged against it; today
// may have grown by what the program counted since it started.
function checkAnswersMatchFixture(fixture, days, sum) {
  const todayKey = daysAgo(0);
  for (const d of days) {
    const f = fixture.history[d.date] ?? { down: 0, up: 0 };
    const grown = d.date === todayKey && d.down >= f.down && d.up >= f.up;
    if (!grown && (d.down !== f.down || d.up !== f.up)) {
      fail(`GetHistory ${d.date}: ${d.down}/${d.up}, fixture ${f.down}/${f.up}`);
    }
  }
  const today = fixture.history[todayKey];
  if (sum.today.down < today.down || sum.today.up < today.up) {
    fail(`GetSummary today ${sum.today.down}/${sum.today.up} below the fixture's ${today.down}/${today.up}`);
  }
}

const readTexts = (page, ids) => page.evaluate((list) => Object.fromEntries(list.map((id) => {
  const el = document.getElementById(id);
  return [id, el && !el.hidden ? el.textContent.trim() : ''];
})), ids);

// Live figures can move between the back end's answer and the page's reading: compare until they
// agree or the time runs out, then report the last difference.
async function settle(what, page, expect, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let want;
  let got;
  do {
    want = await expect();
    got = await readTexts(page, Object.keys(want));
    if (JSON.stringify(want) === JSON.stringify(got)) return true;
    await page.waitForTimeout(500);
  } while (Date.now() < deadline);
  fail(`${what}: page shows ${JSON.stringify(got)}, back end implies ${JSON.stringify(want)}`);
  return false;
}

// ---- the page ----------------------------------------------------------------------------------

async function openPage(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => fail(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) fail(`console: ${m.text()}`);
  });
  await page.setViewportSize(VIEWPORT);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'), null, { timeout: 15000 });
  return page;
}

async function checkOverview(page, call, fixture) {
  const days = await call('GetHistory', [30]);
  const sum = await call('GetSummary');
  checkAnswersMatchFixture(fixture, days, sum);
  const lastWeek = days.slice(-7).reduce((s, d) => s + total(d), 0);
  if (total(sum.week) !== lastWeek) fail(`GetSummary week ${total(sum.week)}, last 7 days of history ${lastWeek}`);
  const inCycle = Object.values(fixture.history).filter((d) => d.date >= sum.cycle.start && d.date <= sum.cycle.end);
  const cycleFixture = inCycle.reduce((s, d) => s + total(d), 0);
  if (total(sum.cycle) < cycleFixture) fail(`GetSummary cycle ${total(sum.cycle)} below the fixture's ${cycleFixture}`);
  await settle('overview tiles', page, async () => expectedTiles(await call('GetSummary')));
  const usedToday = await call('GetSummary');
  console.log(`today ${fmtBytes(total(usedToday.today))}, yesterday by now ${fmtBytes(total(usedToday.yestSoFar))}`);
}

async function checkUsage(page, call) {
  await page.click('.nav-item[data-view="usage"]');
  for (const n of [7, 30, 90]) {
    await page.click(`#us-range button[data-v="${n}"]`);
    const ok = await settle(`usage figures over ${n} days`, page, async () => {
      const days = await call('GetHistory', [n]);
      if (days.length !== n) fail(`GetHistory ${n} answered ${days.length} days`);
      return expectedFigures(days);
    });
    if (ok) console.log(`usage ${n} days: ${JSON.stringify(await readTexts(page, ['k-total', 'k-avg', 'k-active', 'k-peak']))}`);
  }
  await page.click('#us-range button[data-v="30"]');
  await settle('hourly card for today', page, async () => {
    const [one] = (await call('GetHourlyRange', [28])).slice(-1);
    return { 'hourly-title': 'Today', 'hourly-total': fmtBytes(one.hours.reduce((s, b) => s + total(b), 0)) };
  });
  await page.waitForTimeout(600);  // the charts' entry animation
  await page.screenshot({ path: path.join(SHOTS, 'usage-1100x720.png') });
}

// The view's top (gauges) and, scrolled down, its tiles: the window shows one or the other.
async function shootOverview(page) {
  await page.click('.nav-item[data-view="overview"]');
  await page.waitForTimeout(3000);
  await page.screenshot({ path: path.join(SHOTS, 'overview-1100x720.png') });
  await page.$eval('#t-today', (el) => el.scrollIntoView({ block: 'center' }));
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(SHOTS, 'overview-tiles-1100x720.png') });
  await page.$eval('#content', (el) => { el.scrollTop = 0; });
}

const titleBar = (page) => readTexts(page, ['tb-down', 'tb-up']);
const RATE = /^\d+(\.\d+)? (B|KB|MB|GB)\/s$/;

// The title-bar figures start as "—" and follow each live sample; under traffic they must leave
// the figure they showed before it.
async function checkTitleBar(page, call) {
  await page.waitForFunction(() => /\/s$/.test(document.getElementById('tb-down')?.textContent ?? ''),
    null, { timeout: 15000 });
  const before = await titleBar(page);
  if (!RATE.test(before['tb-down']) || !RATE.test(before['tb-up'])) fail(`title bar reads ${JSON.stringify(before)}`);
  if (!peer) {
    console.log(`title bar ${JSON.stringify(before)} (no traffic without a namespace)`);
    await shootOverview(page);
    return;
  }
  await call('SaveSettings', [{ ...(await call('GetSettings')), interface: adapter }]);
  const stop = sendTraffic(peer);
  try {
    await page.waitForFunction((was) => {
      const now = (id) => document.getElementById(id).textContent.trim();
      return now('tb-up') !== was['tb-up'] && now('tb-up') !== '0 B/s'
        && now('tb-down') !== was['tb-down'] && now('tb-down') !== '0 B/s';
    }, before, { timeout: 30000 });
    console.log(`title bar ${JSON.stringify(before)} → ${JSON.stringify(await titleBar(page))}`);
    await shootOverview(page);
  } catch (e) {
    fail(`the title bar did not move under traffic: still ${JSON.stringify(await titleBar(page))} (${e.message})`);
  } finally {
    stop();
  }
}

async function main() {
  const tmp = await mkdtemp(path.join(os.tmpdir(), 'sorvik-e2e-views-'));
  const fixture = buildFixture();
  await mkdir(path.join(tmp, 'data'));
  await mkdir(SHOTS, { recursive: true });
  await writeFile(path.join(tmp, 'data', 'data.json'), JSON.stringify(fixture));
  const { child, dashboard } = startProgram(program, path.join(tmp, 'data'), tmp);
  let browser;
  try {
    const url = await dashboard;
    const call = backEnd(url);
    browser = await chromium.launchPersistentContext(path.join(tmp, 'chromium'), {
      executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, viewport: VIEWPORT,
    });
    const page = await openPage(browser, url);
    await checkOverview(page, call, fixture);
    await checkUsage(page, call);
    await checkTitleBar(page, call);
    console.log(`screenshots in ${SHOTS}`);
  } finally {
    await browser?.close();
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
    await rm(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => fail(e.stack || String(e)));
