// Overview, Usage and the compact widget on the preview back end. Edge cases
// are played by replacing single operations of `sorvikPreview.app` and by
// emitting live samples; every check reads what the page shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openReady } from './harness.js';

const env = useBrowser();
const GB = 1024 ** 3;

/** Emits one live sample built from the overrides and reads the given ids at once. */
const emitAndRead = (page, overrides, ids) => page.evaluate(({ o, list }) => {
  const now = o.timestamp || Date.now();
  const s = {
    timestamp: now, downloadBps: 0, uploadBps: 0, totalDown: 0, totalUp: 0, sessionDown: 0, sessionUp: 0,
    sessionStart: now - 60000, peakDown: 0, peakUp: 0, interfaces: [],
    latency: { last: 0, avg: 0, min: 0, jitter: 0, loss: 0, samples: [], host: '1.1.1.1:443' },
    ...o,
  };
  window.sorvikPreview.emit('speed-update', s);
  const out = {};
  for (const id of list) out[id] = document.getElementById(id).textContent;
  out.qualityClass = document.getElementById('lat-quality').className;
  return out;
}, { o: overrides, list: ids });

test('latency card and widget: quality words, figures and the failed probe', async () => {
  const page = await openReady(env);
  const rows = [
    // latency, quality word, its class, value, jitter, loss, avg, widget
    [{ last: -1, avg: 15, jitter: 1, loss: 2.5, samples: [14, 16, -1] }, 'Offline', 'quality bad', '×', '1.0 ms', '2.5%', '15.0 ms', 'offline'],
    [{ last: 15, avg: 15, jitter: 1, loss: 25, samples: [15, -1, -1, 15] }, 'Offline', 'quality bad', '15.0', '1.0 ms', '25%', '15.0 ms', '15 ms'],
    [{ last: 0, avg: 0, jitter: 0, loss: 0, samples: [] }, 'Measuring', 'quality', '—', '—', '—', '—', '—'],
    [{ last: 12.4, avg: 12.4, jitter: 0, loss: 0, samples: [12.4] }, 'Excellent', 'quality good', '12.4', '—', '0%', '12.4 ms', '12 ms'],
    [{ last: 25, avg: 29.9, jitter: 8, loss: 0, samples: [25, 34.8] }, 'Good', 'quality good', '25.0', '8.0 ms', '0%', '29.9 ms', '25 ms'],
    [{ last: 69, avg: 69.9, jitter: 2, loss: 0, samples: [69, 70.8] }, 'Good', 'quality good', '69.0', '2.0 ms', '0%', '69.9 ms', '69 ms'],
    [{ last: 70, avg: 70, jitter: 2, loss: 0, samples: [70, 70] }, 'Fair', 'quality warn', '70.0', '2.0 ms', '0%', '70.0 ms', '70 ms'],
    [{ last: 149.6, avg: 149.9, jitter: 2, loss: 0, samples: [150, 149.6] }, 'Fair', 'quality warn', '150', '2.0 ms', '0%', '150 ms', '150 ms'],
    [{ last: 180, avg: 150, jitter: 20, loss: 5, samples: [120, 180] }, 'Poor', 'quality bad', '180', '20.0 ms', '5.0%', '150 ms', '180 ms'],
  ];
  for (const [latency, word, cls, value, jitter, loss, avg, widget] of rows) {
    const got = await emitAndRead(page, { latency }, ['lat-quality', 'lat-value', 'lat-jitter', 'lat-loss', 'lat-avg', 'cw-lat']);
    assert.deepEqual(
      [got['lat-quality'], got.qualityClass, got['lat-value'], got['lat-jitter'], got['lat-loss'], got['lat-avg'], got['cw-lat']],
      [word, cls, value, jitter, loss, avg, widget],
      JSON.stringify(latency),
    );
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('speed cards and tiles: a new session, scales, averages and the adapter label', async () => {
  const page = await openReady(env);
  const ids = ['down-scale', 'up-scale', 'down-avg', 'up-avg', 'down-peak', 't-session', 't-session-time', 't-today', 'ov-iface'];
  const wifi = { name: 'Wi-Fi', counted: true, downBps: 0, upBps: 0, totalRecv: 0, totalSent: 0 };
  const eth = { name: 'Ethernet', counted: false, downBps: 0, upBps: 0, totalRecv: 0, totalSent: 0 };
  const t0 = Date.now();
  const fresh = await emitAndRead(page, { timestamp: t0, sessionStart: t0, interfaces: [eth, wifi] }, ids);
  assert.deepEqual(fresh, {
    'down-scale': '200 KB/s', 'up-scale': '200 KB/s', 'down-avg': '0 B/s', 'up-avg': '0 B/s', 'down-peak': '0 B/s',
    't-session': '0 B', 't-session-time': '0s', 't-today': '0 B', 'ov-iface': 'Auto · Wi-Fi', qualityClass: 'quality',
  });
  const busy = await emitAndRead(page, {
    peakDown: 3 * 1024 * 1024, peakUp: 150 * 1024, sessionDown: 60 * 1024 * 1024, sessionUp: 6 * 1024 * 1024,
    timestamp: t0, sessionStart: t0 - 60000, totalDown: 1.5 * GB, totalUp: 0.5 * GB, interfaces: [eth],
  }, ids);
  assert.deepEqual(
    [busy['down-scale'], busy['up-scale'], busy['down-avg'], busy['up-avg'], busy['down-peak'], busy['t-session'], busy['t-session-time'], busy['t-today'], busy['ov-iface']],
    ['4 MB/s', '200 KB/s', '1.00 MB/s', '102 KB/s', '3.00 MB/s', '66.0 MB', '1m 00s', '2.00 GB', 'no active adapter'],
  );
  await page.evaluate(() => window.sorvikPreview.page.patchSettings({ units: 'bits', interface: 'Wi-Fi' }, { quiet: true }));
  const bits = await emitAndRead(page, { timestamp: t0, sessionStart: t0, interfaces: [wifi, eth] }, ['down-scale', 'ov-iface']);
  assert.deepEqual([bits['down-scale'], bits['ov-iface']], ['2 Mbps', 'Wi-Fi']);
  await page.close();
});

/** Replaces GetSummary with one built from the case, refreshes, and reads the tiles. */
async function summaryCase(page, c) {
  return page.evaluate(async ({ c, GB }) => {
    const { app, page: p } = window.sorvikPreview;
    const t = (down, up = 0) => ({ date: '', down, up });
    app.GetSummary = async () => ({
      today: { date: '', ...t(c.today) }, yesterday: t(c.yesterday), yestSoFar: t(c.yestSoFar),
      week: t(c.week), prevWeek: t(c.prevWeek), allTime: t(0), firstDate: '', trackedDays: 0, avg30: 0,
      busiestDay: t(0), cycle: c.cycle,
    });
    const marker = `day ${c.cycle.daysElapsed}/${c.cycle.daysTotal}`;
    p.patchSettings({ monthlyCapGB: c.capGB }, { quiet: true });
    const el = (id) => document.getElementById(id);
    await new Promise((resolve) => {
      const check = () => (el('t-cycle-days').textContent === marker && el('t-cycle-of').textContent.includes(c.ofHas) ? resolve() : requestAnimationFrame(check));
      check();
    });
    const badge = el('t-today-delta');
    const ring = el('t-cycle-ring');
    const fill = ring.querySelector('.ring-fill');
    const root = getComputedStyle(document.documentElement);
    const colourOf = (v) => {
      const probe = document.createElement('span');
      probe.style.color = `var(${v})`;
      document.body.append(probe);
      const col = getComputedStyle(probe).color;
      probe.remove();
      return col;
    };
    return {
      badge: { hidden: badge.hidden, text: badge.textContent, cls: badge.className, title: badge.getAttribute('title'), good: getComputedStyle(badge).color === colourOf('--good') },
      week: [el('t-week').textContent, el('t-week-avg').textContent, el('t-week-delta').textContent],
      ring: { cls: [...ring.classList].filter((x) => x !== 'cycle-ring'), dash: Number(fill.getAttribute('stroke-dasharray').split(' ')[0]), bad: getComputedStyle(fill).stroke === colourOf('--bad') },
      cycle: [el('t-cycle').textContent, el('t-cycle-of').textContent, el('t-cycle-foot').textContent],
      footBad: Boolean(el('t-cycle-foot').querySelector('.bad')),
      k: 2 * Math.PI * 26,
      unused: root.length > 0 && GB > 0,
    };
  }, { c, GB });
}

test('summary tiles: change badges and the billing-cycle ring', async () => {
  const page = await openReady(env);
  const cycle = (o) => ({
    key: '2026-03-01', start: '2026-03-01', end: '2026-03-31', down: 0, up: 0, capBytes: 0, pct: 0,
    daysElapsed: 10, daysTotal: 31, projected: 0, dailyBudget: 0, ...o,
  });
  const cases = [
    {
      name: 'yesterday had nothing by now; cap half used',
      today: GB, yesterday: 2 * GB, yestSoFar: 0, week: 7 * GB, prevWeek: 14 * GB, capGB: 300, ofHas: '%',
      cycle: cycle({ down: 150 * GB, capBytes: 300 * GB, pct: 50, daysElapsed: 11, projected: 250 * GB, dailyBudget: 5 * GB }),
      want: {
        badge: { hidden: true, text: '', title: null },
        week: ['7.00 GB', '1.00 GB', '-50%'],
        ring: { cls: [], share: 0.5, bad: false },
        cycle: ['150 GB', '50% of 300 GB', 'Budget 5.00 GB/dayProj. 250 GB'],
        footBad: false,
      },
    },
    {
      name: 'equal to yesterday so far; warning share, projected over the cap',
      today: 3 * GB, yesterday: 8 * GB, yestSoFar: 3 * GB, week: 7 * GB, prevWeek: 7 * GB, capGB: 100, ofHas: '%',
      cycle: cycle({ down: 85 * GB, capBytes: 100 * GB, pct: 85, daysElapsed: 12, projected: 140 * GB, dailyBudget: 0.5 * GB }),
      want: {
        badge: { hidden: false, text: '+0%', cls: 'delta downish', title: 'vs 3.00 GB by this time yesterday · 8.00 GB all day', good: true },
        week: ['7.00 GB', '1.00 GB', '+0%'],
        ring: { cls: ['warn'], share: 0.85, bad: false },
        cycle: ['85.0 GB', '85% of 100 GB', 'Budget 512 MB/dayProj. 140 GB'],
        footBad: true,
      },
    },
    {
      name: 'cap exceeded',
      today: 3 * GB, yesterday: 2 * GB, yestSoFar: 2 * GB, week: 7 * GB, prevWeek: 7 * GB, capGB: 100, ofHas: '%',
      cycle: cycle({ down: 110 * GB, capBytes: 100 * GB, pct: 110, daysElapsed: 13, projected: 260 * GB }),
      want: {
        badge: { hidden: false, text: '+50%', cls: 'delta up', good: false },
        ring: { cls: ['danger'], share: 1, bad: true },
        cycle: ['110 GB', '110% of 100 GB', 'Cap exceeded by 10.0 GB'],
        footBad: true,
      },
    },
    {
      name: 'no cap: the cycle elapsed, its dates and "No cap set"',
      today: GB, yesterday: 2 * GB, yestSoFar: 2 * GB, week: 7 * GB, prevWeek: 0, capGB: 0, ofHas: '–',
      cycle: cycle({ down: 40 * GB, daysElapsed: 14, daysTotal: 28, end: '2026-03-28', projected: 80 * GB }),
      want: {
        badge: { hidden: false, text: '-50%', cls: 'delta downish', good: true },
        week: ['7.00 GB', '1.00 GB', ''],
        ring: { cls: [], share: 0.5, bad: false },
        cycle: ['40.0 GB', 'Mar 1 – Mar 28', 'Projected 80.0 GBNo cap set'],
        footBad: false,
      },
    },
  ];
  for (const c of cases) {
    const got = await summaryCase(page, c);
    const { want } = c;
    for (const [k, v] of Object.entries(want.badge)) assert.deepEqual(got.badge[k], v, `${c.name}: badge ${k}`);
    if (want.week) assert.deepEqual(got.week, want.week, `${c.name}: week`);
    assert.deepEqual(got.ring.cls, want.ring.cls, `${c.name}: ring class`);
    assert.ok(Math.abs(got.ring.dash - want.ring.share * got.k) < 0.01, `${c.name}: ring share ${got.ring.dash / got.k}`);
    assert.equal(got.ring.bad, want.ring.bad, `${c.name}: ring colour`);
    assert.deepEqual(got.cycle, want.cycle, `${c.name}: cycle`);
    assert.equal(got.footBad, want.footBad, `${c.name}: foot colour`);
  }
  const bars = await page.evaluate(() => [...document.querySelectorAll('#t-week-bars .mini-bar')].map((b) => b.classList.contains('today')));
  assert.deepEqual(bars, [false, false, false, false, false, false, true]);
  await page.close();
});

test('top apps: the back end\'s error as the empty state, one fetch within 55 s, "See all"', async () => {
  const page = await openReady(env, { view: 'usage' });
  await page.evaluate(() => {
    window.appCalls = [];
    window.sorvikPreview.app.GetAppUsage = async (...args) => {
      window.appCalls.push(args);
      throw new Error('per-application usage is not available');
    };
  });
  await page.click('.nav-item[data-view="overview"]');
  await page.waitForFunction(() => !document.querySelector('#ov-apps .skeleton'));
  assert.deepEqual(await page.evaluate(() => [document.getElementById('ov-apps').textContent, window.appCalls]), [
    'per-application usage is not available', [['today', '']],
  ]);
  await page.click('.nav-item[data-view="usage"]');
  await page.click('.nav-item[data-view="overview"]');
  assert.equal(await page.evaluate(() => window.appCalls.length), 1);
  await page.click('#ov-all-apps');
  assert.equal(await page.evaluate(() => document.querySelector('.view.active').id), 'view-apps');
  await page.close();
});

/** Replaces the daily history with the given totals (oldest first, ending today). */
const setHistory = (page, totals) => page.evaluate((list) => {
  const key = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  window.sorvikPreview.app.GetHistory = async (n) => {
    const out = [];
    const now = new Date();
    for (let i = n - 1; i >= 0; i--) {
      const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - i);
      const t = list[list.length - 1 - i] || 0;
      out.push({ date: key(d), down: t, up: 0 });
    }
    return out;
  };
}, totals);

const figures = (page) => page.evaluate(() => Object.fromEntries(
  ['k-total', 'k-range', 'k-avg', 'k-active', 'k-peak', 'k-peak-date', 'k-d', 'k-u'].map((id) => [id, document.getElementById(id).textContent])
    .concat([['bars', [document.getElementById('k-dbar').style.flexGrow, document.getElementById('k-ubar').style.flexGrow]]]),
));

test('usage figures: a range without traffic, and the earlier of two busiest days', async () => {
  const page = await openReady(env, { view: 'overview' });
  await setHistory(page, []);
  await page.click('.nav-item[data-view="usage"]');
  await page.waitForFunction(() => document.getElementById('k-active').textContent === '0 of 30 days active');
  const quiet = await figures(page);
  assert.deepEqual(
    [quiet['k-total'], quiet['k-avg'], quiet['k-active'], quiet['k-peak'], quiet['k-peak-date'], quiet['k-d'], quiet['k-u'], quiet.bars],
    ['0 B', '0 B', '0 of 30 days active', '0 B', '—', '0 B (0%)', '0 B (0%)', ['1', '0']],
  );
  // Seven days: the busiest total twice, four and two days ago.
  await setHistory(page, [0, 0, 5 * GB, 2 * GB, 5 * GB, 0, GB]);
  await page.click('#us-range button[data-v="7"]');
  await page.waitForFunction(() => document.getElementById('k-active').textContent === '4 of 7 days active');
  const tie = await figures(page);
  const expectDate = await page.evaluate(() => {
    const d = new Date();
    const t = new Date(d.getFullYear(), d.getMonth(), d.getDate() - 4);
    const W = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
    const M = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    return `${W[t.getDay()]}, ${M[t.getMonth()]} ${t.getDate()}, ${t.getFullYear()}`;
  });
  assert.deepEqual([tie['k-total'], tie['k-peak'], tie['k-peak-date'], tie['k-avg']], ['13.0 GB', '5.00 GB', expectDate, '3.25 GB']);
  const log = await page.evaluate(() => [...document.querySelectorAll('#day-rows tr')].map((r) => r.className));
  assert.equal(log.length, 7);
  assert.equal(log[0], 'is-today selected');
  assert.deepEqual(log.slice(1).map((c) => c.includes('empty')), [true, false, false, false, true, true]);
  assert.equal(await page.evaluate(() => document.getElementById('log-count').textContent), '7 days');
  await page.close();
});

test('usage hourly: an older day through GetHourlyDay, "not recorded" without hours', async () => {
  const page = await openReady(env, { view: 'usage' });
  await page.waitForFunction(() => document.querySelectorAll('#day-rows tr').length === 30);
  assert.equal(await page.evaluate(() => document.getElementById('hourly-title').textContent), 'Today');
  await page.evaluate(() => {
    window.dayCalls = [];
    const orig = window.sorvikPreview.app.GetHourlyDay;
    window.sorvikPreview.app.GetHourlyDay = (key) => {
      window.dayCalls.push(key);
      return orig(key);
    };
  });
  await page.click('#us-range button[data-v="90"]');
  await page.waitForFunction(() => document.querySelectorAll('#day-rows tr').length === 90);
  // The preview keeps hours for 62 days: row 40 has them, row 80 does not.
  const rows = [[10, false, false], [40, true, false], [80, true, true]];
  for (const [back, asks, missing] of rows) {
    const key = await page.evaluate((i) => document.querySelectorAll('#day-rows tr')[i].dataset.date, back);
    const before = await page.evaluate(() => window.dayCalls.length);
    await page.click(`#day-rows tr[data-date="${key}"]`);
    await page.waitForFunction((k) => document.getElementById('hourly-title').textContent !== 'Today'
      && document.querySelector('#day-rows tr.selected')?.dataset.date === k
      && document.getElementById('hourly-total').textContent !== '—', key);
    await page.waitForFunction(({ k, m }) => {
      const total = document.getElementById('hourly-total').textContent;
      return m ? total === 'not recorded' : /\d (B|KB|MB|GB)$/.test(total);
    }, { k: key, m: missing });
    const calls = await page.evaluate(() => window.dayCalls.slice());
    assert.deepEqual(calls.slice(before), asks ? [key] : [], `day ${back} back`);
  }
  await page.close();
});

test('usage export: a cancelled dialog shows nothing, a saved file one toast', async () => {
  const page = await openReady(env, { view: 'usage' });
  await page.evaluate(() => {
    const answers = ['', 'C:\\Users\\Alex\\Documents\\history.csv'];
    window.sorvikPreview.app.ExportCSV = async () => answers.shift();
  });
  await page.click('#us-export');
  await page.click('#us-export');
  await page.waitForSelector('.toast');
  const toasts = await page.evaluate(() => [...document.querySelectorAll('.toast')].map((t) => t.textContent));
  assert.deepEqual(toasts, ['History exportedC:\\Users\\Alex\\Documents\\history.csv']);
  await page.close();
});

test('compact widget: mode from "compact-changed", figures fed outside compact mode', async () => {
  const page = await openReady(env, { width: 300, height: 132 });
  await page.waitForFunction(() => document.getElementById('cw-today').textContent !== '—');
  const before = await page.evaluate(() => ({
    compact: document.documentElement.classList.contains('is-compact'),
    widget: getComputedStyle(document.querySelector('.compact-widget')).display,
  }));
  assert.deepEqual([before.compact, before.widget], [false, 'none']);
  await page.evaluate(() => window.sorvikPreview.app.SetCompact(true));
  await page.waitForFunction(() => document.documentElement.classList.contains('is-compact'));
  const on = await page.evaluate(() => ({
    shell: getComputedStyle(document.querySelector('.shell')).display,
    widget: getComputedStyle(document.querySelector('.compact-widget')).display,
    bg: [getComputedStyle(document.documentElement).backgroundColor, getComputedStyle(document.documentElement).backgroundImage],
    down: document.getElementById('cw-down').textContent,
    unit: document.getElementById('cw-down-u').textContent,
  }));
  assert.equal(on.shell, 'none');
  assert.equal(on.widget, 'flex');
  assert.deepEqual(on.bg, ['rgba(0, 0, 0, 0)', 'none']);
  assert.match(on.down, /^\d+(\.\d+)?$/);
  assert.match(on.unit, /^(B|KB|MB|GB)\/s$/);
  await page.click('#cw-expand');
  await page.waitForFunction(() => !document.documentElement.classList.contains('is-compact'));
  await page.close();
});
