// The usage view's arithmetic, apart from its markup so that Node can test it:
// the figures strip and the weekday-by-hour heat map.
import { fmtBytes, shortDate, longDate, parseDay, hourLabel } from '../format.js';

export const HEAT_DAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

const total = (d) => ((d && d.down) || 0) + ((d && d.up) || 0);

/**
 * The four figures over a range of days (oldest first).
 * @param {{date: string, down: number, up: number}[]} days
 */
export function rangeFigures(days) {
  const n = days.length;
  let down = 0;
  let up = 0;
  let active = 0;
  let busiest = null;
  for (const d of days) {
    down += d.down || 0;
    up += d.up || 0;
    if (total(d) > 0) active++;
    // Strictly larger only: on a tie the earlier day stays.
    if (!busiest || total(d) > total(busiest)) busiest = d;
  }
  const sum = down + up;
  const i = sum > 0 ? Math.round((down / sum) * 100) : 0;
  const j = sum > 0 ? 100 - i : 0;
  const peak = busiest ? total(busiest) : 0;
  return {
    total: fmtBytes(sum),
    range: n ? `${shortDate(days[0].date)} – ${shortDate(days[n - 1].date)}` : '—',
    avg: fmtBytes(active ? sum / active : 0),
    active: `${active} of ${n} days active`,
    peak: fmtBytes(peak),
    peakDate: peak > 0 ? longDate(busiest.date) : '—',
    down,
    up,
    d: `${fmtBytes(down)} (${i}%)`,
    u: `${fmtBytes(up)} (${j}%)`,
  };
}

/**
 * Average traffic per weekday (Monday first) and hour over the given days.
 * @param {{date: string, hours?: {down: number, up: number}[]|null}[]} hourDays
 * @returns {{values: number[][], top: number}}
 */
export function heatValues(hourDays) {
  const sums = HEAT_DAYS.map(() => new Array(24).fill(0));
  const counts = HEAT_DAYS.map(() => new Array(24).fill(0));
  for (const day of hourDays || []) {
    const row = (parseDay(day.date).getDay() + 6) % 7;
    const hours = day.hours || [];
    for (let hr = 0; hr < 24; hr++) {
      const b = hours[hr];
      sums[row][hr] += total(b);
      counts[row][hr] += 1;
    }
  }
  let top = 1;
  const values = sums.map((r, ri) => r.map((s, hr) => {
    const v = counts[ri][hr] ? s / counts[ri][hr] : 0;
    top = Math.max(top, v);
    return v;
  }));
  return { values, top };
}

/** Cell intensity 0..1: faint cells stay visible, the curve lifts the middle. */
export function heatIntensity(value, top) {
  if (!(value > 0)) return 0;
  return Math.max(0.06, (value / Math.max(1, top)) ** 0.7);
}

/** "Mon 3p–4p" @param {number} row Monday = 0 @param {number} hr */
export const heatLabel = (row, hr) => `${HEAT_DAYS[row]} ${hourLabel(hr)}–${hourLabel((hr + 1) % 24)}`;
