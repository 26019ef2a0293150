// Every figure on the page passes through these helpers, so a rate, a byte
// count, a latency or a date reads the same in every view. Pure: no DOM, so
// the unit tests import this file straight into Node.

export const KB = 1024;
export const MB = 1024 ** 2;
export const GB = 1024 ** 3;
export const TB = 1024 ** 4;

let unitMode = 'bytes';

/** @param {unknown} units the `units` setting; anything but "bits" means bytes */
export function setUnits(units) {
  unitMode = units === 'bits' ? 'bits' : 'bytes';
}

/** @returns {'bytes'|'bits'} */
export function getUnits() {
  return unitMode;
}

/**
 * Fixed decimals with ties going to the larger number. Plain toFixed rounds
 * the binary value (1.005 → "1.00"), so the product is first trimmed to 15
 * significant digits to drop the representation error.
 * @param {number} v @param {number} decimals
 */
export function fixed(v, decimals) {
  const p = 10 ** decimals;
  const n = Math.round(Number((v * p).toPrecision(15)));
  return (n / p).toFixed(decimals);
}

/** @param {number} v a non-negative number */
export function fmtNumber(v) {
  if (v === 0) return '0';
  if (v >= 100) return fixed(v, 0);
  if (v >= 10) return fixed(v, 1);
  return fixed(v, 2);
}

const clean = (n) => (typeof n === 'number' && Number.isFinite(n) && n > 0 ? n : 0);

/**
 * @param {number} bps rate in bytes per second
 * @returns {{value: string, unit: string}}
 */
export function rateParts(bps) {
  const r = clean(bps);
  if (unitMode === 'bits') {
    const b = r * 8;
    if (b >= 1e9) return { value: fmtNumber(b / 1e9), unit: 'Gbps' };
    if (b >= 1e6) return { value: fmtNumber(b / 1e6), unit: 'Mbps' };
    if (b >= 1e3) return { value: fmtNumber(b / 1e3), unit: 'Kbps' };
    return { value: fixed(b, 0), unit: 'bps' };
  }
  if (r >= GB) return { value: fmtNumber(r / GB), unit: 'GB/s' };
  if (r >= MB) return { value: fmtNumber(r / MB), unit: 'MB/s' };
  if (r >= KB) return { value: fmtNumber(r / KB), unit: 'KB/s' };
  return { value: fixed(r, 0), unit: 'B/s' };
}

/** @param {number} bps */
export function fmtRate(bps) {
  const { value, unit } = rateParts(bps);
  return `${value} ${unit}`;
}

/** Axis and scale labels: trailing zeros after the point go. @param {number} bps */
export function fmtRateShort(bps) {
  const { value, unit } = rateParts(bps);
  return `${String(parseFloat(value))} ${unit}`;
}

/**
 * @param {number} bytes
 * @param {number} [decimals] fixed decimals for KB and up; fmtNumber's otherwise
 */
export function fmtBytes(bytes, decimals) {
  const n = clean(bytes);
  const show = (v, unit) => `${decimals === undefined ? fmtNumber(v) : fixed(v, decimals)} ${unit}`;
  if (n >= TB) return show(n / TB, 'TB');
  if (n >= GB) return show(n / GB, 'GB');
  if (n >= MB) return show(n / MB, 'MB');
  if (n >= KB) return show(n / KB, 'KB');
  return `${Math.floor(n)} B`;
}

/**
 * Speed-test figures, always decimal megabits whatever the unit mode.
 * @param {number} mbps
 * @returns {{value: string, unit: string}}
 */
export function mbpsParts(mbps) {
  const m = clean(mbps);
  if (m >= 1000) return { value: fixed(m / 1000, 2), unit: 'Gbps' };
  return { value: fixed(m, m >= 100 ? 0 : 1), unit: 'Mbps' };
}

/** @param {number} ms a latency; negative is a failed probe */
export function fmtMs(ms) {
  if (typeof ms !== 'number' || !Number.isFinite(ms) || ms === 0) return '—';
  if (ms < 0) return 'timeout';
  return `${fixed(ms, ms >= 100 ? 0 : 1)} ms`;
}

const pad2 = (n) => String(n).padStart(2, '0');

/** @param {number} ms elapsed milliseconds */
export function fmtDuration(ms) {
  const total = Math.max(0, Math.floor((Number(ms) || 0) / 1000));
  const d = Math.floor(total / 86400);
  const h = Math.floor(total / 3600) % 24;
  const m = Math.floor(total / 60) % 60;
  const s = total % 60;
  if (d > 0) return `${d}d ${h}h ${m}m`;
  if (h > 0) return `${h}h ${pad2(m)}m`;
  if (m > 0) return `${m}m ${pad2(s)}s`;
  return `${s}s`;
}

/**
 * @param {number} current @param {number} previous
 * @returns {number|null} percent change, or null when there is nothing to compare with
 */
export function pctChange(current, previous) {
  if (typeof previous !== 'number' || !Number.isFinite(previous) || previous === 0) return null;
  return ((current - previous) / previous) * 100;
}

// ---- calendar -------------------------------------------------------------

export const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
export const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** @param {Date} d @returns {string} the local date as YYYY-MM-DD */
export function dateKey(d) {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** @param {Date} d @returns {string} YYYY-MM */
export function monthKey(d) {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}`;
}

/** @param {string} key a date key or a month key @returns {Date} local midnight */
export function parseDay(key) {
  const [y, m, d] = String(key).split('-').map(Number);
  return new Date(y, (m || 1) - 1, d || 1);
}

export const weekdayLabel = (key) => WEEKDAYS[parseDay(key).getDay()];
export const monthLabel = (key) => MONTHS[parseDay(key).getMonth()];

export function shortDate(key) {
  const d = parseDay(key);
  return `${MONTHS[d.getMonth()]} ${d.getDate()}`;
}

export function longDate(key) {
  const d = parseDay(key);
  return `${WEEKDAYS[d.getDay()]}, ${MONTHS[d.getMonth()]} ${d.getDate()}, ${d.getFullYear()}`;
}

export function monthYear(key) {
  const d = parseDay(key);
  return `${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
}

/** @param {number} h hour 0–23 */
export function hourLabel(h) {
  if (h === 0) return '12a';
  if (h < 12) return `${h}a`;
  if (h === 12) return '12p';
  return `${h - 12}p`;
}

export const todayKey = () => dateKey(new Date());

/** @param {number} ms moment since the epoch @param {number} [now] */
export function timeAgo(ms, now = Date.now()) {
  const secs = (now - ms) / 1000;
  if (secs < 60) return 'just now';
  if (secs < 3600) return `${Math.floor(secs / 60)} min ago`;
  if (secs < 86400) return `${Math.floor(secs / 3600)} h ago`;
  const d = new Date(ms);
  const time = d.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
  return `${MONTHS[d.getMonth()]} ${d.getDate()}, ${time}`;
}

// ---- markup ---------------------------------------------------------------

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** @param {unknown} v any value; missing gives "" */
export function escapeHtml(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

/** Stable hue for a letter avatar. @param {string} text */
export function avatarHue(text) {
  let hue = 0;
  const s = String(text ?? '');
  // Walk by character, not by UTF-16 unit: a character beyond the basic
  // plane counts once, with its leading unit.
  for (const ch of s) hue = (hue * 31 + ch.charCodeAt(0)) % 360;
  return hue;
}

/** @param {string} name */
export function avatarLetter(name) {
  const m = /[A-Za-z0-9]/.exec(String(name ?? ''));
  return m ? m[0].toUpperCase() : '?';
}

/**
 * Markup for an application's avatar: its icon, or a tinted letter.
 * @param {{name?: string, id?: string, icon?: string}} app
 * @param {number} [size]
 */
export function appAvatar(app, size = 32) {
  if (app && app.icon) {
    return `<img class="app-ico" src="${escapeHtml(app.icon)}" width="${size}" height="${size}" alt="">`;
  }
  const name = (app && app.name) || '';
  const hue = avatarHue(name || (app && app.id) || '');
  const font = Math.round(size * 0.44);
  return `<span class="app-ico letter" style="--hue:${hue};width:${size}px;height:${size}px;font-size:${font}px">${escapeHtml(avatarLetter(name))}</span>`;
}
