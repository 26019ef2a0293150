// Path builders shared by the charts. Pure: they work on plain numbers and on
// any object with the canvas path methods, so they run under Node too.

/**
 * Traces a smoothed line through the points: every inner point is the control
 * point of a quadratic curve that ends halfway to the next point.
 * @param {{moveTo: Function, quadraticCurveTo: Function, lineTo: Function}} ctx
 * @param {{x: number, y: number}[]} pts
 */
export function smoothPath(ctx, pts) {
  if (pts.length === 0) return;
  smoothPiece(ctx, pts, 1, pts.length - 1);
}

/**
 * One stretch of the same smoothed line: the pieces ending at points `from`
 * to `to` (1 ≤ from ≤ to ≤ last index). Consecutive stretches join exactly,
 * so a long line can be stroked a stretch at a time.
 * @param {{moveTo: Function, quadraticCurveTo: Function, lineTo: Function}} ctx
 * @param {{x: number, y: number}[]} pts
 * @param {number} from @param {number} to
 */
export function smoothPiece(ctx, pts, from, to) {
  const n = pts.length;
  const last = n - 1;
  if (n === 1) {
    ctx.moveTo(pts[0].x, pts[0].y);
    ctx.lineTo(pts[0].x, pts[0].y);
    return;
  }
  const start = from === 1 ? pts[0] : mid(pts[from - 1], pts[from]);
  ctx.moveTo(start.x, start.y);
  for (let i = from; i <= Math.min(to, last - 1); i++) {
    const p = pts[i];
    const q = pts[i + 1];
    ctx.quadraticCurveTo(p.x, p.y, (p.x + q.x) / 2, (p.y + q.y) / 2);
  }
  if (to === last) ctx.lineTo(pts[last].x, pts[last].y);
}

const mid = (p, q) => ({ x: (p.x + q.x) / 2, y: (p.y + q.y) / 2 });

const c1 = (v) => v.toFixed(1);

/**
 * Line and area paths for a sparkline. Negative values are timeouts: they
 * keep their slot but break the line.
 * @param {number[]} values
 * @param {number} width @param {number} height @param {number} [inset]
 * @returns {{line: string, area: string}}
 */
export function sparkPaths(values, width, height, inset = 2) {
  const all = Array.isArray(values) ? values : [];
  const valid = all.filter((v) => typeof v === 'number' && v >= 0);
  if (valid.length < 2) return { line: '', area: '' };
  const hi = Math.max(...valid) * 1.15;
  const lo = Math.min(...valid) * 0.85;
  const range = hi - lo || 1;
  const step = (width - 2 * inset) / (all.length - 1);
  let line = '';
  let inRun = false;
  let firstX = null;
  let lastX = 0;
  all.forEach((v, i) => {
    if (!(typeof v === 'number' && v >= 0)) {
      inRun = false;
      return;
    }
    const x = inset + i * step;
    const y = height - inset - ((v - lo) / range) * (height - 2 * inset);
    line += `${inRun ? 'L' : 'M'}${c1(x)},${c1(y)}`;
    inRun = true;
    if (firstX === null) firstX = x;
    lastX = x;
  });
  const area = `${line}L${c1(lastX)},${c1(height)}L${c1(firstX)},${c1(height)}Z`;
  return { line, area };
}

/**
 * @param {string} color "#rgb" or "#rrggbb"; anything else comes back unchanged
 * @param {number} alpha 0..1
 */
export function withAlpha(color, alpha) {
  let hex = String(color || '').trim();
  if (!/^#([0-9a-f]{3}|[0-9a-f]{6})$/i.test(hex)) return hex;
  hex = hex.slice(1);
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join('');
  const n = parseInt(hex, 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}
