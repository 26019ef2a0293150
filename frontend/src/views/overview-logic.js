// The overview's decisions, kept apart from its markup so that they can be
// tested under Node: the latency words, the change badges and the cycle ring.
import { fixed, pctChange } from '../format.js';

/**
 * The quality word for the latency card; the first matching row wins.
 * @param {{last?: number, avg?: number, jitter?: number, loss?: number}} l
 * @returns {{word: string, cls: string}}
 */
export function qualityOf(l) {
  const last = Number(l && l.last) || 0;
  const avg = Number(l && l.avg) || 0;
  const jitter = Number(l && l.jitter) || 0;
  const loss = Number(l && l.loss) || 0;
  if (last < 0 || loss > 20) return { word: 'Offline', cls: 'bad' };
  if (avg === 0) return { word: 'Measuring', cls: '' };
  if (avg < 30 && jitter < 8) return { word: 'Excellent', cls: 'good' };
  if (avg < 70) return { word: 'Good', cls: 'good' };
  if (avg < 150) return { word: 'Fair', cls: 'warn' };
  return { word: 'Poor', cls: 'bad' };
}

/** The big latency figure: "×" after a failed probe, "—" before any. @param {number} last */
export function latencyValue(last) {
  const v = Number(last) || 0;
  if (v < 0) return '×';
  if (v === 0) return '—';
  return fixed(v, v >= 100 ? 0 : 1);
}

/** @param {number} loss percent @param {number} samples how many probes the window holds */
export function lossText(loss, samples) {
  if (!samples) return '—';
  const v = Number(loss) || 0;
  return `${fixed(v, v > 0 && v < 10 ? 1 : 0)}%`;
}

/**
 * What the page head says is being measured.
 * @param {{name: string, counted: boolean}[]} interfaces from the live sample
 * @param {string} chosen the `interface` setting
 */
export function adapterLabel(interfaces, chosen) {
  const counted = (interfaces || []).filter((i) => i && i.counted).map((i) => i.name);
  if (chosen && chosen === counted[0]) return chosen;
  if (counted.length) return `Auto · ${counted.join(', ')}`;
  return 'no active adapter';
}

/**
 * A change badge against an earlier figure, or null when there is nothing to
 * compare with. More than before is the warning colour (`up`), the same or
 * less the good one (`downish`).
 * @param {number} now @param {number} before @param {string} title
 * @returns {{text: string, cls: string, title: string}|null}
 */
export function changeBadge(now, before, title) {
  const p = pctChange(now, before);
  if (p === null) return null;
  const r = Math.round(p) || 0;
  return { text: p >= 0 ? `+${r}%` : `${r}%`, cls: p > 0 ? 'up' : 'downish', title };
}

/**
 * How much of the cycle ring is drawn and in which state: the share of the
 * cap with one, the share of the cycle's days without.
 * @param {{capBytes?: number, pct?: number, daysElapsed?: number, daysTotal?: number}} c
 * @param {number} warnPct the `capWarnPct` setting
 * @returns {{share: number, cls: ''|'warn'|'danger'}}
 */
export function cycleRing(c, warnPct) {
  if (c.capBytes > 0) {
    const p = Number(c.pct) || 0;
    const cls = p >= 100 ? 'danger' : p >= warnPct ? 'warn' : '';
    return { share: Math.min(1, Math.max(0, p / 100)), cls };
  }
  const total = Number(c.daysTotal) || 0;
  return { share: total > 0 ? Math.min(1, (Number(c.daysElapsed) || 0) / total) : 0, cls: '' };
}
