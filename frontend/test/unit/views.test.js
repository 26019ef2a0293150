import { test } from 'node:test';
import assert from 'node:assert/strict';
import { qualityOf, latencyValue, lossText, adapterLabel, changeBadge, cycleRing } from '../../src/views/overview-logic.js';
import { rangeFigures, heatValues, heatIntensity, heatLabel } from '../../src/views/usage-logic.js';
import { GB, MB } from '../../src/format.js';

test('latency quality: the first matching row wins', () => {
  const rows = [
    [{ last: -1, avg: 15, jitter: 1, loss: 2.5 }, 'Offline', 'bad'],
    [{ last: 15, avg: 15, jitter: 1, loss: 25 }, 'Offline', 'bad'],
    [{ last: 15, avg: 15, jitter: 1, loss: 20 }, 'Excellent', 'good'],
    [{ last: 0, avg: 0, jitter: 0, loss: 0 }, 'Measuring', ''],
    [{ last: 12, avg: 29.9, jitter: 7.9, loss: 0 }, 'Excellent', 'good'],
    [{ last: 12, avg: 29.9, jitter: 8, loss: 0 }, 'Good', 'good'],
    [{ last: 12, avg: 30, jitter: 1, loss: 0 }, 'Good', 'good'],
    [{ last: 80, avg: 69.9, jitter: 20, loss: 0 }, 'Good', 'good'],
    [{ last: 80, avg: 70, jitter: 2, loss: 0 }, 'Fair', 'warn'],
    [{ last: 80, avg: 149.9, jitter: 2, loss: 0 }, 'Fair', 'warn'],
    [{ last: 200, avg: 150, jitter: 2, loss: 0 }, 'Poor', 'bad'],
  ];
  for (const [l, word, cls] of rows) assert.deepEqual(qualityOf(l), { word, cls }, JSON.stringify(l));
});

test('latency figure, loss text and adapter label', () => {
  for (const [v, want] of [[0, '—'], [-1, '×'], [12.34, '12.3'], [99.96, '100.0'], [100, '100'], [123.6, '124']]) {
    assert.equal(latencyValue(v), want, `latency ${v}`);
  }
  for (const [loss, n, want] of [[0, 0, '—'], [0, 1, '0%'], [2.5, 40, '2.5%'], [9.94, 40, '9.9%'], [10, 40, '10%'], [12.5, 8, '13%']]) {
    assert.equal(lossText(loss, n), want, `loss ${loss}/${n}`);
  }
  const wifi = { name: 'Wi-Fi', counted: true };
  const wsl = { name: 'vEthernet (WSL)', counted: true };
  const eth = { name: 'Ethernet', counted: false };
  for (const [ifs, chosen, want] of [
    [[wifi], 'Wi-Fi', 'Wi-Fi'],
    [[wifi, wsl], '', 'Auto · Wi-Fi, vEthernet (WSL)'],
    [[eth, wifi], 'Ethernet', 'Auto · Wi-Fi'],
    [[eth], 'Ethernet', 'no active adapter'],
    [[], '', 'no active adapter'],
  ]) assert.equal(adapterLabel(ifs, chosen), want, `${chosen} ${JSON.stringify(ifs)}`);
});

test('change badges: hidden with nothing to compare, +0% counts as good', () => {
  const rows = [
    [5, 0, null],
    [100, 100, { text: '+0%', cls: 'downish' }],
    [150, 100, { text: '+50%', cls: 'up' }],
    [40, 100, { text: '-60%', cls: 'downish' }],
    [1001, 1000, { text: '+0%', cls: 'up' }],
  ];
  for (const [now, before, want] of rows) {
    const b = changeBadge(now, before, 'vs x');
    assert.deepEqual(b && { text: b.text, cls: b.cls }, want, `${now} vs ${before}`);
  }
});

test('cycle ring: share of the cap or of the days, and its state', () => {
  const rows = [
    [{ capBytes: 300 * GB, pct: 50, daysElapsed: 10, daysTotal: 30 }, 80, 0.5, ''],
    [{ capBytes: 300 * GB, pct: 80, daysElapsed: 10, daysTotal: 30 }, 80, 0.8, 'warn'],
    [{ capBytes: 300 * GB, pct: 100, daysElapsed: 10, daysTotal: 30 }, 80, 1, 'danger'],
    [{ capBytes: 300 * GB, pct: 130, daysElapsed: 10, daysTotal: 30 }, 80, 1, 'danger'],
    [{ capBytes: 0, pct: 0, daysElapsed: 15, daysTotal: 30 }, 80, 0.5, ''],
  ];
  for (const [c, warn, share, cls] of rows) assert.deepEqual(cycleRing(c, warn), { share, cls }, JSON.stringify(c));
});

const day = (date, down, up = 0) => ({ date, down, up });

test('range figures: no traffic, ties and the ratio', () => {
  const quiet = Array.from({ length: 30 }, (_, i) => day(`2026-03-${String(i + 1).padStart(2, '0')}`, 0));
  const f = rangeFigures(quiet);
  assert.deepEqual(
    [f.total, f.avg, f.active, f.peak, f.peakDate, f.d, f.u, f.range],
    ['0 B', '0 B', '0 of 30 days active', '0 B', '—', '0 B (0%)', '0 B (0%)', 'Mar 1 – Mar 30'],
  );
  const tie = rangeFigures([day('2026-03-02', GB), day('2026-03-03', 2 * GB), day('2026-03-04', GB, GB), day('2026-03-05', 0)]);
  assert.equal(tie.peakDate, 'Tue, Mar 3, 2026');
  assert.equal(tie.peak, '2.00 GB');
  assert.equal(tie.active, '3 of 4 days active');
  assert.equal(tie.avg, '1.67 GB');
  assert.equal(tie.d, '4.00 GB (80%)');
  assert.equal(tie.u, '1.00 GB (20%)');
});

test('heat map: Monday first, averaged over each weekday, future hours as zeros', () => {
  const hours = (v) => Array.from({ length: 24 }, () => ({ down: v, up: 0 }));
  // 2026-03-02 is a Monday; four Mondays, one of them with an empty afternoon.
  const mondays = ['2026-03-02', '2026-03-09', '2026-03-16', '2026-03-23'].map((date) => ({ date, hours: hours(100) }));
  mondays[3].hours = mondays[3].hours.map((b, h) => (h > 12 ? { down: 0, up: 0 } : b));
  const sunday = { date: '2026-03-08', hours: hours(MB) };
  const { values, top } = heatValues([...mondays, sunday]);
  assert.equal(values[0][0], 100);
  assert.equal(values[0][13], 75);
  assert.equal(values[6][5], MB);
  assert.equal(values[1][5], 0);
  assert.equal(top, MB);
  for (const [v, t, want] of [[0, MB, 0], [MB, MB, 1], [1, MB, 0.06]]) assert.equal(heatIntensity(v, t), want);
  assert.equal(heatLabel(0, 23), 'Mon 11p–12a');
  assert.equal(heatLabel(6, 11), 'Sun 11a–12p');
});
