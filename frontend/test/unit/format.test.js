import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  setUnits, fmtNumber, fmtRate, fmtRateShort, rateParts, fmtBytes, mbpsParts, fmtMs, fmtDuration,
  pctChange, hourLabel, shortDate, longDate, weekdayLabel, monthLabel, monthYear, parseDay, timeAgo,
  escapeHtml, avatarHue, avatarLetter, appAvatar, KB, MB, GB, TB,
} from '../../src/format.js';

const table = (name, rows, fn) => {
  for (const [input, want] of rows) {
    test(`${name}(${JSON.stringify(input)}) → ${JSON.stringify(want)}`, () => assert.deepEqual(fn(input), want));
  }
};

const inMode = (mode, f) => (v) => {
  setUnits(mode);
  try {
    return f(v);
  } finally {
    setUnits('bytes');
  }
};

table('fmtNumber', [
  [0, '0'], [0.004, '0.00'], [1.005, '1.01'], [9.994, '9.99'], [9.995, '10.00'], [10, '10.0'],
  [99.95, '100.0'], [100, '100'], [1023.5, '1024'],
], fmtNumber);

table('fmtRate bytes', [
  [0, '0 B/s'], [512, '512 B/s'], [1023, '1023 B/s'], [1024, '1.00 KB/s'], [1536, '1.50 KB/s'],
  [15 * KB, '15.0 KB/s'], [128 * KB, '128 KB/s'], [125000, '122 KB/s'], [MB, '1.00 MB/s'],
  [9.999 * KB, '10.00 KB/s'], [2.5 * GB, '2.50 GB/s'], [-40, '0 B/s'], [undefined, '0 B/s'], [NaN, '0 B/s'],
], inMode('bytes', fmtRate));

table('fmtRate bits', [
  [0, '0 bps'], [124, '992 bps'], [125, '1.00 Kbps'], [512, '4.10 Kbps'], [1536, '12.3 Kbps'],
  [15 * KB, '123 Kbps'], [128 * KB, '1.05 Mbps'], [125000, '1.00 Mbps'], [MB, '8.39 Mbps'],
  [125e6, '1.00 Gbps'], [-1, '0 bps'],
], inMode('bits', fmtRate));

table('fmtRateShort bytes', [
  [1536, '1.5 KB/s'], [15 * KB, '15 KB/s'], [MB, '1 MB/s'], [128 * KB, '128 KB/s'], [0, '0 B/s'],
], inMode('bytes', fmtRateShort));

table('fmtRateShort bits', [
  [512, '4.1 Kbps'], [125000, '1 Mbps'], [1536, '12.3 Kbps'],
], inMode('bits', fmtRateShort));

test('setUnits takes "bits" only when it is exactly that', () => {
  for (const [units, unit] of [['bits', 'Mbps'], ['Bits', 'MB/s'], ['bytes', 'MB/s'], ['', 'MB/s'], [undefined, 'MB/s']]) {
    setUnits(units);
    assert.equal(rateParts(2 * MB).unit, unit, String(units));
  }
  setUnits('bytes');
});

table('fmtBytes', [
  [[0], '0 B'], [[1023], '1023 B'], [[1536], '1.50 KB'], [[1536, 0], '2 KB'], [[1536, 1], '1.5 KB'],
  [[5.5 * GB], '5.50 GB'], [[300 * GB], '300 GB'], [[2 * TB], '2.00 TB'], [[-3 * GB], '0 B'],
  [[undefined], '0 B'], [[512, 2], '512 B'], [[MB * 1.25, 0], '1 MB'], [[15.25 * GB, 1], '15.3 GB'],
], ([n, d]) => fmtBytes(n, d));

table('mbpsParts', [
  [94.3, { value: '94.3', unit: 'Mbps' }], [100, { value: '100', unit: 'Mbps' }],
  [1234.5, { value: '1.23', unit: 'Gbps' }], [0, { value: '0.0', unit: 'Mbps' }],
  [999.6, { value: '1000', unit: 'Mbps' }], [99.96, { value: '100.0', unit: 'Mbps' }],
  [1000, { value: '1.00', unit: 'Gbps' }],
], inMode('bits', mbpsParts));

test('mbpsParts ignores the unit mode', () => {
  assert.deepEqual(inMode('bytes', mbpsParts)(94.3), { value: '94.3', unit: 'Mbps' });
});

table('fmtMs', [
  [0, '—'], [undefined, '—'], [-1, 'timeout'], [12.34, '12.3 ms'], [99.96, '100.0 ms'],
  [100, '100 ms'], [150.4, '150 ms'],
], fmtMs);

table('fmtDuration', [
  [0, '0s'], [59999, '59s'], [61000, '1m 01s'], [3600000, '1h 00m'], [3600000 + 5 * 60000 + 59000, '1h 05m'],
  [86400000 + 3600000 + 60000 + 1000, '1d 1h 1m'], [2 * 86400000 + 23 * 3600000 + 59 * 60000, '2d 23h 59m'],
  [-5000, '0s'],
], fmtDuration);

table('pctChange', [
  [[150, 100], 50], [[50, 100], -50], [[100, 100], 0], [[10, 0], null], [[10, undefined], null], [[0, 40], -100],
], ([a, b]) => pctChange(a, b));

table('hourLabel', [[0, '12a'], [1, '1a'], [11, '11a'], [12, '12p'], [13, '1p'], [23, '11p']], hourLabel);

table('calendar labels', [
  [['shortDate', '2024-03-05'], 'Mar 5'],
  [['longDate', '2024-03-05'], 'Tue, Mar 5, 2024'],
  [['weekdayLabel', '2024-02-29'], 'Thu'],
  [['weekdayLabel', '2023-01-01'], 'Sun'],
  [['monthLabel', '2024-12'], 'Dec'],
  [['monthYear', '2024-01'], 'Jan 2024'],
  [['shortDate', '2024-11'], 'Nov 1'],
], ([fn, key]) => ({ shortDate, longDate, weekdayLabel, monthLabel, monthYear })[fn](key));

test('parseDay gives local midnight, day 1 for a month key', () => {
  const d = parseDay('2025-07');
  assert.deepEqual([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours()], [2025, 6, 1, 0]);
});

test('timeAgo', () => {
  const now = Date.UTC(2025, 5, 15, 12, 0, 0);
  const rows = [[30, 'just now'], [59.9, 'just now'], [60, '1 min ago'], [3599, '59 min ago'], [3600, '1 h ago'], [86399, '23 h ago']];
  for (const [secs, want] of rows) assert.equal(timeAgo(now - secs * 1000, now), want, `${secs}s`);
  const old = new Date(2025, 2, 9, 7, 5).getTime();
  assert.match(timeAgo(old, old + 3 * 86400000), /^Mar 9, \D*0?7\D05/);
});

table('escapeHtml', [
  [`<a href="x">Tom & 'Jerry'</a>`, '&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;'],
  [null, ''], [undefined, ''], [5, '5'], ['plain', 'plain'],
], escapeHtml);

table('avatarLetter', [
  ['Zoom', 'Z'], ['nimbus', 'N'], ['7-Zip', '7'], ['', '?'], ['日本語', '?'], ['éclair 2', 'C'], [undefined, '?'],
], avatarLetter);

table('avatarHue', [
  ['A', 65], ['AB', (65 * 31 + 66) % 360], ['😀', 0xd83d % 360], ['', 0],
], avatarHue);

test('appAvatar: letter avatar takes its hue from the id when the name is empty', () => {
  const html = appAvatar({ name: '', id: 'A' }, 18);
  assert.match(html, /class="app-ico letter"/);
  assert.match(html, /--hue:65;/);
  assert.match(html, /width:18px;height:18px/);
  assert.match(html, />\?<\/span>$/);
});

test('appAvatar: an icon becomes an escaped image at the given size', () => {
  const html = appAvatar({ name: 'x', icon: 'data:image/png;base64,AA"><script>' });
  assert.match(html, /^<img class="app-ico" src="data:image\/png;base64,AA&quot;&gt;&lt;script&gt;" width="32" height="32" alt="">$/);
});
