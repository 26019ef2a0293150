import { test } from 'node:test';
import assert from 'node:assert/strict';
import { niceCeil, niceBytes, niceRate } from '../../src/scale.js';
import { setUnits, KB, MB, GB } from '../../src/format.js';

test('niceCeil steps 1, 2, 4, 6, 8, 10 — never 5', () => {
  const rows = [[0, 1], [-3, 1], [1, 1], [3, 4], [5, 6], [7, 8], [9, 10], [11, 20], [0.3, 0.4], [100, 100], [101, 200], [1000, 1000], [4500, 6000]];
  for (const [v, want] of rows) assert.ok(Math.abs(niceCeil(v) - want) < 1e-9, `niceCeil(${v}) = ${niceCeil(v)}, want ${want}`);
});

test('niceBytes rounds within the value’s own unit', () => {
  const rows = [[3 * MB, 4 * MB], [5 * MB, 6 * MB], [11 * MB, 20 * MB], [900 * KB, 1000 * KB], [MB * 1.04, 2 * MB], [1024, 1024], [0, 1024], [1.5 * GB, 2 * GB]];
  for (const [v, want] of rows) assert.equal(niceBytes(v), want, `niceBytes(${v})`);
});

test('niceRate follows the unit mode', () => {
  const rows = [
    ['bytes', 1024, 1024],
    ['bytes', 131072, 200 * KB],
    ['bits', 1024, 10e3 / 8],
    ['bits', 131072, 2e6 / 8],
    ['bits', 125e6 * 1.5, 2e9 / 8],
  ];
  for (const [mode, v, want] of rows) {
    setUnits(mode);
    assert.ok(Math.abs(niceRate(v) - want) < 1e-6, `${mode} niceRate(${v}) = ${niceRate(v)}, want ${want}`);
  }
  setUnits('bytes');
});
