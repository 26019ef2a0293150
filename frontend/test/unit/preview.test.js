import { test } from 'node:test';
import assert from 'node:assert/strict';
import { previewBackEnd, latencyStat } from '../../src/preview.js';
import { dateKey } from '../../src/format.js';

test('latency figures follow the monitor’s definitions', () => {
  const rows = [
    [[10, 12, 15], { last: 15, avg: 37 / 3, min: 10, jitter: 2.5, loss: 0 }],
    [[10, -1, 12], { last: 12, avg: 11, min: 10, jitter: 0, loss: 100 / 3 }],
    [[-1, -1], { last: -1, avg: 0, min: 0, jitter: 0, loss: 100 }],
    [[], { last: 0, avg: 0, min: 0, jitter: 0, loss: 0 }],
  ];
  for (const [samples, want] of rows) {
    const got = latencyStat(samples, 'h:443');
    for (const k of Object.keys(want)) assert.ok(Math.abs(got[k] - want[k]) < 1e-9, `${JSON.stringify(samples)} ${k}: ${got[k]}`);
    assert.equal(got.host, 'h:443');
  }
});

test('history, summary and reset agree with each other', async (t) => {
  const p = previewBackEnd();
  t.after(() => p.stop());
  const week = await p.app.GetHistory(7);
  assert.equal(week.length, 7);
  assert.equal(week[6].date, dateKey(new Date()));
  assert.ok(week[0].date < week[6].date);
  const s = await p.app.GetSummary();
  assert.equal(s.week.down, week.reduce((a, d) => a + d.down, 0));
  assert.ok(s.today.down > 0 && s.yesterday.down > 0);
  assert.ok(s.cycle.daysElapsed >= 1 && s.cycle.daysElapsed <= s.cycle.daysTotal);
  assert.ok(Math.abs((await p.app.GetMonthlyTotalGB()) - (s.cycle.down + s.cycle.up) / 1024 ** 3) < 1e-9);
  await p.app.ResetHistory();
  const after = await p.app.GetHistory(120);
  assert.ok(after.every((d) => d.down === 0 && d.up === 0));
  assert.equal((await p.app.GetHourlyRange(2))[1].hours.length, 24);
});

test('a cancelled speed test fails with "cancelled"', async (t) => {
  const p = previewBackEnd();
  t.after(() => p.stop());
  const phases = [];
  p.rt.on('speedtest-progress', (ev) => phases.push(ev.phase));
  const run = p.app.RunSpeedTest();
  await p.app.CancelSpeedTest();
  await assert.rejects(run, { message: 'cancelled' });
  assert.deepEqual(phases, ['meta']);
});

test('settings round-trip and compact mode announces itself', async (t) => {
  const p = previewBackEnd();
  t.after(() => p.stop());
  const s = await p.app.GetSettings();
  assert.equal(s.monthlyCapGB, 300);
  assert.equal(s.launchAtStartup, false);
  await p.app.SaveSettings({ ...s, theme: 'light' });
  assert.equal((await p.app.GetSettings()).theme, 'light');
  const changed = new Promise((r) => p.rt.on('compact-changed', r));
  await p.app.SetCompact(true);
  assert.equal(await changed, true);
  assert.equal(await p.app.IsCompact(), true);
});
