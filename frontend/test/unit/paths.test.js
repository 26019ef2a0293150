import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sparkPaths, smoothPath, withAlpha } from '../../src/charts/paths.js';

const runs = (line) => line.split('M').filter(Boolean).map((r) => r.split('L').length);

test('sparkPaths: fewer than two valid values give empty paths', () => {
  for (const values of [[], [5], [5, -1], [-1, -1, 7], null]) {
    assert.deepEqual(sparkPaths(values, 220, 54, 3), { line: '', area: '' }, JSON.stringify(values));
  }
});

test('sparkPaths: a timeout breaks the line into runs', () => {
  const rows = [
    [[10, -1, 12], [1, 1]],
    [[10, 11, -1, 12, 13], [2, 2]],
    [[10, 11, 12], [3]],
    [[-1, 10, 11, 12, -1], [3]],
  ];
  for (const [values, want] of rows) assert.deepEqual(runs(sparkPaths(values, 220, 54).line), want, JSON.stringify(values));
});

test('sparkPaths: two points span the box with 15% headroom above and below', () => {
  const { line, area } = sparkPaths([10, 20], 100, 50, 2);
  assert.equal(line, 'M2.0,43.2L98.0,11.5');
  assert.equal(area, 'M2.0,43.2L98.0,11.5L98.0,50.0L2.0,50.0Z');
});

test('sparkPaths: a flat series sits mid-height; a timeout keeps its slot', () => {
  assert.equal(sparkPaths([5, 5, 5], 100, 50, 0).line, 'M0.0,25.0L50.0,25.0L100.0,25.0');
  const { line, area } = sparkPaths([5, -1, 5, 5], 90, 50, 0);
  assert.equal(line, 'M0.0,25.0M60.0,25.0L90.0,25.0');
  assert.ok(area.endsWith('L90.0,50.0L0.0,50.0Z'));
});

test('smoothPath: inner points are control points, curves end halfway', () => {
  const rows = [
    [[], []],
    [[{ x: 0, y: 0 }, { x: 10, y: 4 }], [['moveTo', 0, 0], ['lineTo', 10, 4]]],
    [[{ x: 0, y: 0 }, { x: 10, y: 10 }, { x: 20, y: 0 }], [['moveTo', 0, 0], ['quadraticCurveTo', 10, 10, 15, 5], ['lineTo', 20, 0]]],
    [[{ x: 0, y: 0 }, { x: 10, y: 10 }, { x: 20, y: 0 }, { x: 30, y: 6 }],
      [['moveTo', 0, 0], ['quadraticCurveTo', 10, 10, 15, 5], ['quadraticCurveTo', 20, 0, 25, 3], ['lineTo', 30, 6]]],
  ];
  for (const [pts, want] of rows) {
    const calls = [];
    const rec = new Proxy({}, { get: (_, name) => (...args) => calls.push([name, ...args]) });
    smoothPath(rec, pts);
    assert.deepEqual(calls, want);
  }
});

test('withAlpha', () => {
  const rows = [[['#fff', 0.5], 'rgba(255, 255, 255, 0.5)'], [['#22d3ee', 0.32], 'rgba(34, 211, 238, 0.32)'], [['  #3B82F6 ', 0], 'rgba(59, 130, 246, 0)'], [['red', 0.3], 'red']];
  for (const [[c, a], want] of rows) assert.equal(withAlpha(c, a), want);
});

test('smoothPiece: stretches join into exactly the whole smoothed line', async () => {
  const { smoothPiece } = await import('../../src/charts/paths.js');
  const pts = Array.from({ length: 11 }, (_, i) => ({ x: i * 10, y: (i * 37) % 23 }));
  const record = (draw) => {
    const calls = [];
    const rec = new Proxy({}, { get: (_, name) => (...args) => calls.push([name, ...args]) });
    draw(rec);
    return calls;
  };
  const whole = record((c) => smoothPath(c, pts));
  for (const size of [1, 3, 4, 10]) {
    const pieces = record((c) => {
      for (let from = 1; from <= pts.length - 1; from += size) smoothPiece(c, pts, from, Math.min(pts.length - 1, from + size - 1));
    });
    // Every stretch starts where the previous one ended …
    let pen = null;
    for (const [name, ...args] of pieces) {
      if (name === 'moveTo' && pen) assert.deepEqual(args, pen, `size ${size}`);
      pen = args.slice(-2);
    }
    // … and without the moves the drawing is the same.
    assert.deepEqual(pieces.filter(([n]) => n !== 'moveTo'), whole.filter(([n]) => n !== 'moveTo'), `size ${size}`);
  }
});
