// Scale rounding for chart axes and gauges: tops land on whole figures in the
// unit the user reads. Pure.
import { GB, MB, getUnits } from './format.js';

const STEPS = [1, 2, 4, 6, 8, 10];

/** @param {number} v */
export function niceCeil(v) {
  if (!(v > 0)) return 1;
  let p = 10 ** Math.floor(Math.log10(v));
  // log10 can land a hair off for exact powers of ten; settle p exactly.
  if (p * 10 <= v) p *= 10;
  if (p > v) p /= 10;
  for (const s of STEPS) if (s * p >= v) return s * p;
  return 10 * p;
}

/** @param {number} v bytes */
export function niceBytes(v) {
  const unit = v >= GB ? GB : v >= MB ? MB : 1024;
  return niceCeil(v / unit) * unit;
}

/** @param {number} v bytes per second; follows the unit mode */
export function niceRate(v) {
  if (getUnits() !== 'bits') return niceBytes(v);
  const b = v * 8;
  const unit = b >= 1e9 ? 1e9 : b >= 1e6 ? 1e6 : 1e3;
  return (niceCeil(b / unit) * unit) / 8;
}
