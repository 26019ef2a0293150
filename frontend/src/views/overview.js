// Overview: the live dashboard. Gauges, latency and the session and today
// figures follow every live sample (also while another view is current); the
// day, week and cycle tiles come from the summary; the top apps of the day
// from the per-application report.
import { h, setText } from '../dom.js';
import { icon } from '../icons.js';
import {
  fmtRate, fmtRateShort, fmtBytes, fmtMs, fmtDuration, rateParts, pctChange, fixed,
  shortDate, weekdayLabel, escapeHtml, appAvatar,
} from '../format.js';
import { niceRate } from '../scale.js';
import { LiveChart } from '../charts/live.js';
import { gaugeArc } from '../charts/gauge.js';
import { sparkPaths } from '../charts/paths.js';
import { AnimatedNumber, wireSegmented } from '../controls.js';
import { errorText } from '../bridge.js';
import { qualityOf, latencyValue, lossText, adapterLabel, changeBadge, cycleRing } from './overview-logic.js';

/** The smallest gauge scale: 1024 × 1024 bits per second. */
const MIN_SCALE = 131072;
const SUMMARY_EVERY = 10000;
const APPS_EVERY = 60000;
const APPS_MIN_GAP = 55000;
const RING_R = 26;
const RING_K = 2 * Math.PI * RING_R;
const SVG_NS = 'http://www.w3.org/2000/svg';

const figure = (label, id) => h('div.fig', null, h('span.fig-cap', { text: label }), h(`span.fig-val#${id}`, { text: '—' }));

/** Split-bar segments grow in proportion; nothing at all is all download. */
function setSplit(dbar, ubar, down, up) {
  dbar.style.flexGrow = String(down || 1);
  ubar.style.flexGrow = String(up || 0);
}

function speedCard(kind, label) {
  const gauge = gaugeArc(`grad-${kind}`, kind);
  const el = h(
    `div.card.speed-card.${kind}`,
    null,
    h(
      `div.gauge-box#g-${kind}`,
      null,
      gauge.el,
      h('div.gauge-centre', null, h(`span.gauge-val#${kind}-value`, { text: '0' }), h(`span.gauge-unit#${kind}-unit`, { text: 'KB/s' })),
    ),
    h(
      'div.speed-info',
      null,
      h(`span.chip${kind === 'up' ? '.up' : ''}`, { html: `${icon(kind, 13)}<span>${label}</span>` }),
      h('div.figs', null, figure('Peak', `${kind}-peak`), figure('Average', `${kind}-avg`), figure('Today', `${kind}-today`)),
      h('div.scale-line', null, 'Scale ', h(`span#${kind}-scale`, { text: '—' })),
    ),
  );
  return { el, gauge };
}

function latencyCard() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.id = 'lat-spark';
  svg.setAttribute('viewBox', '0 0 220 54');
  svg.setAttribute('preserveAspectRatio', 'none');
  svg.setAttribute('aria-hidden', 'true');
  svg.innerHTML = '<defs><linearGradient id="lat-grad" x1="0" y1="0" x2="0" y2="1">'
    + '<stop offset="0" style="stop-color:var(--lat);stop-opacity:0.35"/>'
    + '<stop offset="1" style="stop-color:var(--lat);stop-opacity:0"/></linearGradient></defs>'
    + '<path class="spark-area" fill="url(#lat-grad)" d=""/>'
    + '<path class="spark-line" d="" vector-effect="non-scaling-stroke"/>';
  const el = h(
    'div.card.lat-card',
    null,
    h(
      'div.lat-main',
      null,
      h('div.lat-head', null, h('span.chip.good', { html: `${icon('pulse', 13)}<span>Latency</span>` }), h('span.quality#lat-quality', { text: '—' })),
      h('div.lat-big', null, h('span#lat-value', { text: '—' }), h('span.lat-unit', { text: 'ms' })),
    ),
    h('div.spark-box', null, svg),
    h('div.figs.lat-figs', null, figure('Jitter', 'lat-jitter'), figure('Loss', 'lat-loss'), figure('Avg', 'lat-avg')),
  );
  return { el, line: svg.querySelector('.spark-line'), area: svg.querySelector('.spark-area') };
}

function tile(ic, caption, extra, ...body) {
  return h(
    'div.card.tile',
    null,
    h('div.tile-head', null, h('span.icon-plate', { html: icon(ic, 16) }), h('span.tile-cap', { text: caption }), extra),
    ...body,
  );
}

function cycleRingSvg() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.id = 't-cycle-ring';
  svg.classList.add('cycle-ring');
  svg.setAttribute('viewBox', '0 0 64 64');
  svg.setAttribute('aria-hidden', 'true');
  svg.innerHTML = `<circle class="ring-track" cx="32" cy="32" r="${RING_R}" fill="none" stroke-width="7"/>`
    + `<circle class="ring-fill" cx="32" cy="32" r="${RING_R}" fill="none" stroke-width="7" stroke-linecap="round"`
    + ` stroke-dasharray="0 ${RING_K}" transform="rotate(-90 32 32)"/>`;
  return svg;
}

/**
 * @param {HTMLElement} content
 * @param {{app: Record<string, Function>, settingsStore: {settings: Record<string, any>}}} ctx
 */
export function createOverviewView(content, ctx) {
  const { app, settingsStore } = ctx;
  const setting = (k) => (settingsStore.settings || {})[k];

  // ---- markup
  const reset = h('button.btn.ghost.sm#ov-reset-session', { type: 'button', title: 'Zero session totals and peaks', html: `${icon('refresh', 15)}<span>Reset session</span>` });
  const head = h(
    'header.page-head',
    null,
    h(
      'div',
      null,
      h('h1.page-title#overview-title', { text: 'Overview' }),
      h('p.page-sub.ov-sub', null, h('span.dot.live'), 'Monitoring ', h('span#ov-iface', { text: 'all adapters' })),
    ),
    h('div.page-actions', null, reset),
  );

  const down = speedCard('down', 'Download');
  const up = speedCard('up', 'Upload');
  const lat = latencyCard();
  const hero = h('div.ov-hero', null, down.el, up.el, lat.el);

  const range = h(
    'div.segmented#ov-window',
    { role: 'group', 'aria-label': 'Chart window' },
    h('button.active', { type: 'button', 'data-v': '60', text: '1m' }),
    h('button', { type: 'button', 'data-v': '300', text: '5m' }),
    h('button', { type: 'button', 'data-v': '900', text: '15m' }),
  );
  const canvas = /** @type {HTMLCanvasElement} */ (h('canvas#live-chart'));
  const chartCard = h(
    'section.card.chart-card',
    null,
    h(
      'div.card-head',
      null,
      h('h2.card-title', { text: 'Live throughput' }),
      h('div.card-tools', null, h('span.legend', null, h('span.dot'), 'Download', h('span.dot.up'), 'Upload'), range),
    ),
    h('div.chart-box', null, canvas),
  );

  const ring = cycleRingSvg();
  const tiles = h(
    'div.tiles.ov-tiles',
    null,
    tile(
      'calendar', 'Today', h('span.delta#t-today-delta', { hidden: true }),
      h('div.tile-val#t-today', { text: '—' }),
      h('div.split-bar', null, h('span.seg.d#t-today-dbar'), h('span.seg.u#t-today-ubar')),
      h('div.tile-foot', null, h('span', null, h('span.dot'), h('span#t-today-d', { text: '—' })), h('span', null, h('span.dot.up'), h('span#t-today-u', { text: '—' }))),
    ),
    tile(
      'trend', 'Last 7 days', h('span.delta#t-week-delta', { hidden: true }),
      h('div.tile-val#t-week', { text: '—' }),
      h('div.mini-bars#t-week-bars'),
      h('div.tile-foot', null, h('span.txt', null, 'Daily avg ', h('b#t-week-avg', { text: '—' }))),
    ),
    tile(
      'database', 'Billing cycle', h('span.tile-extra#t-cycle-days'),
      h('div.cycle-row', null, ring, h('div.cycle-text', null, h('div.tile-val#t-cycle', { text: '—' }), h('div.cycle-of#t-cycle-of'))),
      h('div.tile-foot#t-cycle-foot'),
    ),
    tile(
      'clock', 'Session', h('span.tile-extra#t-session-time', { text: '—' }),
      h('div.tile-val#t-session', { text: '—' }),
      h('div.split-bar', null, h('span.seg.d#t-session-dbar'), h('span.seg.u#t-session-ubar')),
      h('div.tile-foot', null, h('span', null, h('span.dot'), h('span#t-session-d', { text: '—' })), h('span', null, h('span.dot.up'), h('span#t-session-u', { text: '—' }))),
    ),
  );

  const appsList = h('div.ov-apps#ov-apps', null, h('div.skeleton'), h('div.skeleton'), h('div.skeleton'));
  const allApps = h('button.btn.ghost.xs#ov-all-apps', { type: 'button', html: `<span>See all</span>${icon('expand', 13)}` });
  const appsCard = h(
    'section.card.apps-card',
    null,
    h(
      'div.card-head',
      null,
      h('div', null, h('h2.card-title', { text: 'Top apps today' }), h('p.card-sub', { text: "From Windows' per-app usage accounting" })),
      allApps,
    ),
    appsList,
  );

  const el = h('section.view#view-overview', { 'aria-labelledby': 'overview-title' }, head, hero, chartCard, tiles, appsCard);
  content.append(el);
  const q = (id) => /** @type {HTMLElement} */ (el.querySelector(`#${id}`));

  // ---- live parts
  const chart = new LiveChart(canvas, { windowSec: 60, fmt: fmtRateShort });
  wireSegmented(range, (v) => chart.setWindow(Number(v)));
  const scale = { down: 0, up: 0 };

  function gaugeRenderer(kind, gauge) {
    const valueEl = q(`${kind}-value`);
    const unitEl = q(`${kind}-unit`);
    return new AnimatedNumber((v) => {
      const p = rateParts(v);
      setText(valueEl, p.value);
      setText(unitEl, p.unit);
      gauge.set(scale[kind] > 0 ? Math.sqrt(Math.max(0, v) / scale[kind]) : 0);
    });
  }
  const downNum = gaugeRenderer('down', down.gauge);
  const upNum = gaugeRenderer('up', up.gauge);

  function onSample(s) {
    if (!s) return;
    chart.push({ t: s.timestamp, d: s.downloadBps, u: s.uploadBps });
    scale.down = niceRate(Math.max(s.peakDown || 0, MIN_SCALE));
    scale.up = niceRate(Math.max(s.peakUp || 0, MIN_SCALE));
    downNum.set(s.downloadBps);
    upNum.set(s.uploadBps);

    const e = Math.max(1, ((s.timestamp || 0) - (s.sessionStart || 0)) / 1000);
    setText(q('down-peak'), fmtRate(s.peakDown));
    setText(q('up-peak'), fmtRate(s.peakUp));
    setText(q('down-avg'), fmtRate((s.sessionDown || 0) / e));
    setText(q('up-avg'), fmtRate((s.sessionUp || 0) / e));
    setText(q('down-today'), fmtBytes(s.totalDown));
    setText(q('up-today'), fmtBytes(s.totalUp));
    setText(q('down-scale'), fmtRateShort(scale.down));
    setText(q('up-scale'), fmtRateShort(scale.up));

    setText(q('t-today'), fmtBytes((s.totalDown || 0) + (s.totalUp || 0)));
    setText(q('t-today-d'), fmtBytes(s.totalDown));
    setText(q('t-today-u'), fmtBytes(s.totalUp));
    setSplit(q('t-today-dbar'), q('t-today-ubar'), s.totalDown, s.totalUp);

    setText(q('t-session'), fmtBytes((s.sessionDown || 0) + (s.sessionUp || 0)));
    setText(q('t-session-time'), fmtDuration((s.timestamp || 0) - (s.sessionStart || 0)));
    setText(q('t-session-d'), fmtBytes(s.sessionDown));
    setText(q('t-session-u'), fmtBytes(s.sessionUp));
    setSplit(q('t-session-dbar'), q('t-session-ubar'), s.sessionDown, s.sessionUp);

    const l = s.latency || {};
    const n = Array.isArray(l.samples) ? l.samples.length : 0;
    setText(q('lat-value'), latencyValue(l.last));
    setText(q('lat-jitter'), n >= 2 ? fmtMs(l.jitter) : '—');
    setText(q('lat-loss'), lossText(l.loss, n));
    setText(q('lat-avg'), fmtMs(l.avg));
    const quality = qualityOf(l);
    const qEl = q('lat-quality');
    setText(qEl, quality.word);
    qEl.className = quality.cls ? `quality ${quality.cls}` : 'quality';
    const paths = sparkPaths(l.samples, 220, 54, 3);
    lat.line.setAttribute('d', paths.line);
    lat.area.setAttribute('d', paths.area);

    setText(q('ov-iface'), adapterLabel(s.interfaces, setting('interface')));
  }

  // ---- summary
  function setBadge(badge, b) {
    badge.hidden = !b;
    badge.textContent = b ? b.text : '';
    badge.className = b ? `delta ${b.cls}` : 'delta';
    if (b && b.title) badge.title = b.title;
    else badge.removeAttribute('title');
  }

  function renderCycle(c) {
    const used = (c.down || 0) + (c.up || 0);
    setText(q('t-cycle'), fmtBytes(used));
    setText(q('t-cycle-days'), `day ${c.daysElapsed}/${c.daysTotal}`);
    const r = cycleRing(c, setting('capWarnPct'));
    const fill = ring.querySelector('.ring-fill');
    fill.setAttribute('stroke-dasharray', `${r.share * RING_K} ${RING_K}`);
    fill.style.opacity = r.share > 0 ? '' : '0';
    ring.classList.toggle('warn', r.cls === 'warn');
    ring.classList.toggle('danger', r.cls === 'danger');
    const foot = q('t-cycle-foot');
    if (c.capBytes > 0) {
      const p = c.pct || 0;
      setText(q('t-cycle-of'), `${fixed(p, 0)}% of ${setting('monthlyCapGB')} GB`);
      if (p >= 100) {
        foot.replaceChildren(h('span.bad', { text: `Cap exceeded by ${fmtBytes(used - c.capBytes)}` }));
      } else {
        foot.replaceChildren(
          h('span.txt', null, 'Budget ', h('b', { text: fmtBytes(c.dailyBudget) }), '/day'),
          h(`span.txt.${c.projected > c.capBytes ? 'bad' : 'good'}`, { text: `Proj. ${fmtBytes(c.projected)}` }),
        );
      }
    } else {
      setText(q('t-cycle-of'), `${shortDate(c.start)} – ${shortDate(c.end)}`);
      foot.replaceChildren(h('span.txt', null, 'Projected ', h('b', { text: fmtBytes(c.projected) })), h('span.txt.dim', { text: 'No cap set' }));
    }
  }

  function renderWeekBars(days) {
    const totals = days.map((d) => (d.down || 0) + (d.up || 0));
    const m = Math.max(1, ...totals);
    const bars = days.map((d, i) => h(`span.mini-bar${i === days.length - 1 ? '.today' : ''}`, {
      style: `height:${Math.max(4, (totals[i] / m) * 100)}%`,
      title: `${weekdayLabel(d.date)} · ${fmtBytes(totals[i])}`,
    }));
    q('t-week-bars').replaceChildren(...bars);
  }

  let summarySeq = 0;
  async function refresh() {
    const seq = ++summarySeq;
    let sum;
    try {
      sum = await app.GetSummary();
    } catch {
      return;
    }
    if (seq !== summarySeq || !sum) return;
    const total = (x) => ((x && x.down) || 0) + ((x && x.up) || 0);
    setBadge(q('t-today-delta'), changeBadge(
      total(sum.today), total(sum.yestSoFar),
      `vs ${fmtBytes(total(sum.yestSoFar))} by this time yesterday · ${fmtBytes(total(sum.yesterday))} all day`,
    ));
    setText(q('t-week'), fmtBytes(total(sum.week)));
    setText(q('t-week-avg'), fmtBytes(total(sum.week) / 7));
    setBadge(q('t-week-delta'), changeBadge(total(sum.week), total(sum.prevWeek), 'vs previous period'));
    if (sum.cycle) renderCycle(sum.cycle);
    let days;
    try {
      days = await app.GetHistory(7);
    } catch {
      return;
    }
    if (seq === summarySeq && Array.isArray(days)) renderWeekBars(days);
  }

  // ---- top apps
  let appsStarted = -Infinity;
  async function loadApps(force = false) {
    const now = Date.now();
    if (!force && now - appsStarted < APPS_MIN_GAP) return;
    appsStarted = now;
    let report;
    try {
      report = await app.GetAppUsage('today', '');
    } catch (err) {
      appsList.replaceChildren(h('div.empty-small', { text: errorText(err) }));
      return;
    }
    const apps = ((report && report.apps) || []).slice(0, 5);
    if (!apps.length) {
      appsList.replaceChildren(h('div.empty-small', { text: 'No app traffic recorded yet today.' }));
      return;
    }
    const m = Math.max(1, ...apps.map((a) => (a.down || 0) + (a.up || 0)));
    appsList.innerHTML = apps.map((a) => {
      const t = (a.down || 0) + (a.up || 0);
      return `<div class="app-row">${appAvatar(a, 30)}<div class="app-main">`
        + `<div class="app-line"><b class="app-name">${escapeHtml(a.name || a.id)}</b><span class="app-total">${escapeHtml(fmtBytes(t))}</span></div>`
        + `<div class="app-bar"><span class="seg d" style="width:${((a.down || 0) / m) * 100}%"></span>`
        + `<span class="seg u" style="width:${((a.up || 0) / m) * 100}%"></span></div></div></div>`;
    }).join('');
  }

  // ---- wiring
  reset.addEventListener('click', () => {
    Promise.resolve(app.ResetSession()).catch(() => {});
  });
  allApps.addEventListener('click', () => window.dispatchEvent(new CustomEvent('navigate', { detail: 'apps' })));

  let summaryTimer = 0;
  let appsTimer = 0;
  return {
    el,
    show() {
      chart.start();
      refresh();
      loadApps(false);
      clearInterval(summaryTimer);
      clearInterval(appsTimer);
      summaryTimer = window.setInterval(refresh, SUMMARY_EVERY);
      appsTimer = window.setInterval(() => loadApps(false), APPS_EVERY);
    },
    hide() {
      chart.stop();
      clearInterval(summaryTimer);
      clearInterval(appsTimer);
      summaryTimer = 0;
      appsTimer = 0;
    },
    refresh,
    onSample,
  };
}
