// Usage: the recorded history. Figures over 7, 30 or 90 days, a daily chart
// whose bars open an hourly breakdown, a weekday-by-hour heat map of the last
// four weeks, twelve months and a day-by-day log; and the CSV export.
import { h, setText } from '../dom.js';
import { icon } from '../icons.js';
import {
  GB, fmtBytes, shortDate, longDate, weekdayLabel, monthLabel, monthYear, hourLabel, parseDay,
  todayKey, escapeHtml,
} from '../format.js';
import { BarChart } from '../charts/bar.js';
import { showTip, hideTip, tipTitle, tipRow } from '../charts/tooltip.js';
import { wireSegmented } from '../controls.js';
import { errorText } from '../bridge.js';
import { rangeFigures, heatValues, heatIntensity, heatLabel, HEAT_DAYS } from './usage-logic.js';

const DOWN = 'var(--down)';
const UP = 'var(--up)';
const HEAT_STEPS = [0.08, 0.3, 0.55, 0.8, 1];

const total = (d) => ((d && d.down) || 0) + ((d && d.up) || 0);
const esc = escapeHtml;

function seriesRows(item) {
  return tipRow('Download', esc(fmtBytes(item.down)), { color: DOWN }) + tipRow('Upload', esc(fmtBytes(item.up)), { color: UP });
}

const dailyTip = (it) => tipTitle(esc(longDate(String(it.key)))) + seriesRows(it)
  + tipRow('Total', esc(fmtBytes(total(it))), { cls: 'total' });
const hourlyTip = (it) => tipTitle(esc(it.sub || '')) + seriesRows(it);
function monthlyTip(it) {
  let html = tipTitle(esc(monthYear(String(it.key)))) + seriesRows(it) + tipRow('Total', esc(fmtBytes(total(it))), { cls: 'total' });
  if (it.days > 0) html += tipRow(`${esc(it.days)} active days · ${esc(fmtBytes(total(it) / it.days))}/day`, '', { cls: 'muted' });
  return html;
}

function figureCell(caption, valueId, lineId) {
  return h('div.fig-cell', null, h('span.fig-cell-cap', { text: caption }), h(`span.fig-cell-val#${valueId}`, { text: '—' }), h(`span.fig-cell-line#${lineId}`, { text: '—' }));
}

/** Markup of a heat-map cell's background: the download colour over the track. */
const heatColour = (a) => `color-mix(in srgb, var(--down) ${(a * 100).toFixed(1)}%, var(--surface-3))`;

/**
 * @param {HTMLElement} content
 * @param {{app: Record<string, Function>, showToast: Function}} ctx
 */
export function createUsageView(content, ctx) {
  const { app, showToast } = ctx;

  // ---- markup
  const range = h(
    'div.segmented#us-range',
    { role: 'group', 'aria-label': 'Range' },
    h('button', { type: 'button', 'data-v': '7', text: '7 days' }),
    h('button.active', { type: 'button', 'data-v': '30', text: '30 days' }),
    h('button', { type: 'button', 'data-v': '90', text: '90 days' }),
  );
  const exportBtn = h('button.btn.ghost.sm#us-export', { type: 'button', html: `${icon('download', 15)}<span>Export CSV</span>` });
  const head = h(
    'header.page-head',
    null,
    h('div', null, h('h1.page-title#usage-title', { text: 'Usage' }), h('p.page-sub', { text: "How much data you've used, by day, hour and month" })),
    h('div.page-actions', null, range, exportBtn),
  );

  const ratio = h(
    'div.fig-cell',
    null,
    h('span.fig-cell-cap', { text: 'Download / Upload' }),
    h('div.split-bar.ratio', null, h('span.seg.d#k-dbar'), h('span.seg.u#k-ubar')),
    h('span.fig-cell-line.ratio-line', null, h('span', null, h('span.dot'), h('span#k-d', { text: '—' })), h('span', null, h('span.dot.up'), h('span#k-u', { text: '—' }))),
  );
  const figures = h(
    'section.card.us-figures',
    null,
    figureCell('Total', 'k-total', 'k-range'),
    figureCell('Daily average', 'k-avg', 'k-active'),
    figureCell('Busiest day', 'k-peak', 'k-peak-date'),
    ratio,
  );

  const legend = () => h('span.legend', null, h('span.dot'), 'Download', h('span.dot.up'), 'Upload');
  const dailyCanvas = /** @type {HTMLCanvasElement} */ (h('canvas#daily-chart'));
  const dailyCard = h(
    'section.card.chart-card',
    null,
    h('div.card-head', null, h('h2.card-title', { text: 'Daily usage' }), h('div.card-tools', null, legend(), h('span.hint', { text: 'Click a bar for its hourly breakdown' }))),
    h('div.chart-box.tall', null, dailyCanvas),
  );

  const hourlyCanvas = /** @type {HTMLCanvasElement} */ (h('canvas#hourly-chart'));
  const hourlyCard = h(
    'section.card.chart-card.hourly-card',
    null,
    h(
      'div.card-head',
      null,
      h('div', null, h('h2.card-title', { text: 'Hourly' }), h('p.card-sub#hourly-title', { text: 'Today' })),
      h('span.card-figure#hourly-total', { text: '—' }),
    ),
    h('div.chart-box', null, hourlyCanvas),
  );
  const heatGrid = h('div.heatmap#heatmap', { role: 'img', 'aria-label': 'Average traffic by weekday and hour' });
  const heatCard = h(
    'section.card.heat-card',
    null,
    h('div.card-head', null, h('div', null, h('h2.card-title', { text: 'Activity heatmap' }), h('p.card-sub', { text: 'Average traffic by weekday and hour · last 4 weeks' }))),
    heatGrid,
    h(
      'div.heat-legend',
      null,
      h('span', { text: 'Less' }),
      ...HEAT_STEPS.map((a) => h('i.heat-sw', { style: `background:${heatColour(a)}` })),
      h('span', { text: 'More' }),
    ),
  );

  const monthlyCanvas = /** @type {HTMLCanvasElement} */ (h('canvas#monthly-chart'));
  const monthlyCard = h(
    'section.card.chart-card',
    null,
    h(
      'div.card-head',
      null,
      h('div', null, h('h2.card-title', { text: 'Monthly' }), h('p.card-sub', { text: 'Calendar months · last 12' })),
      h('span.card-figure#monthly-total', { text: '—' }),
    ),
    h('div.chart-box', null, monthlyCanvas),
  );

  const rows = h('tbody#day-rows');
  const logCard = h(
    'section.card.log-card',
    null,
    h('div.card-head', null, h('h2.card-title', { text: 'Daily log' }), h('span.card-sub#log-count', { text: '—' })),
    h(
      'div.table-scroll',
      null,
      h(
        'table.data.day-log',
        null,
        h(
          'thead',
          null,
          h('tr', null, h('th', { colspan: '2', text: 'Date' }), h('th.num', { text: 'Download' }), h('th.num', { text: 'Upload' }), h('th.num', { text: 'Total' }), h('th.share-col', { 'aria-label': 'Share' })),
        ),
        rows,
      ),
    ),
  );

  const el = h(
    'section.view#view-usage',
    { 'aria-labelledby': 'usage-title' },
    head, figures, dailyCard, h('div.two-col', null, hourlyCard, heatCard), monthlyCard, logCard,
  );
  content.append(el);
  const q = (id) => /** @type {HTMLElement} */ (el.querySelector(`#${id}`));

  // ---- state
  let days = 30;
  let selected = todayKey();
  /** @type {Map<string, {down: number, up: number}[]>} */
  let hoursByDay = new Map();

  const daily = new BarChart(dailyCanvas, {
    fmt: (v) => fmtBytes(v, v >= GB ? 1 : 0),
    tip: dailyTip,
    onSelect: (item) => selectDay(String(item.key)),
  });
  const hourly = new BarChart(hourlyCanvas, { fmt: (v) => fmtBytes(v, 0), tip: hourlyTip, labelEvery: 3 });
  const monthly = new BarChart(monthlyCanvas, { fmt: (v) => fmtBytes(v, 0), tip: monthlyTip });

  // ---- rendering
  function renderFigures(list) {
    const f = rangeFigures(list);
    setText(q('k-total'), f.total);
    setText(q('k-range'), f.range);
    setText(q('k-avg'), f.avg);
    setText(q('k-active'), f.active);
    setText(q('k-peak'), f.peak);
    setText(q('k-peak-date'), f.peakDate);
    q('k-dbar').style.flexGrow = String(f.down || 1);
    q('k-ubar').style.flexGrow = String(f.up || 0);
    setText(q('k-d'), f.d);
    setText(q('k-u'), f.u);
  }

  function dayLabel(key) {
    if (days <= 7) return weekdayLabel(key);
    if (days <= 30) return String(parseDay(key).getDate());
    return shortDate(key);
  }

  function renderLog(list) {
    const today = todayKey();
    const top = Math.max(1, ...list.map(total));
    setText(q('log-count'), `${list.length} days`);
    rows.innerHTML = list.slice().reverse().map((d) => {
      const t = total(d);
      const cls = [t === 0 ? 'empty' : '', d.date === today ? 'is-today' : '', d.date === selected ? 'selected' : ''].filter(Boolean).join(' ');
      return `<tr data-date="${esc(d.date)}"${cls ? ` class="${cls}"` : ''}>`
        + `<td class="wd">${esc(weekdayLabel(d.date))}</td>`
        + `<td class="date">${esc(shortDate(d.date))}${d.date === today ? ' <span class="pill">Today</span>' : ''}</td>`
        + `<td class="num">${esc(fmtBytes(d.down))}</td><td class="num">${esc(fmtBytes(d.up))}</td>`
        + `<td class="num"><b>${esc(fmtBytes(t))}</b></td>`
        + `<td class="share-col"><div class="share-bar"><span class="seg d" style="width:${((d.down || 0) / top) * 100}%"></span>`
        + `<span class="seg u" style="width:${((d.up || 0) / top) * 100}%"></span></div></td></tr>`;
    }).join('');
  }

  function renderHeat(hourDays) {
    const { values, top } = heatValues(hourDays);
    const cells = [h('span.hm-corner')];
    for (let hr = 0; hr < 24; hr++) cells.push(h('span.hm-hour', { text: hr % 3 === 0 ? hourLabel(hr) : '' }));
    HEAT_DAYS.forEach((name, row) => {
      cells.push(h('span.hm-day', { text: name }));
      for (let hr = 0; hr < 24; hr++) {
        const v = values[row][hr];
        const a = heatIntensity(v, top);
        cells.push(h('span.hm-cell', {
          style: `background:${heatColour(a)}`,
          'data-value': String(v),
          'data-label': heatLabel(row, hr),
        }));
      }
    });
    heatGrid.replaceChildren(...cells);
  }

  let hourlySeq = 0;
  async function loadHourly() {
    const seq = ++hourlySeq;
    const key = selected;
    let hours = hoursByDay.get(key);
    if (!hours) {
      try {
        const one = await app.GetHourlyDay(key);
        hours = (one && one.hours) || [];
      } catch {
        return;
      }
      if (seq !== hourlySeq) return;
    }
    const today = todayKey();
    setText(q('hourly-title'), key === today ? 'Today' : longDate(key));
    if (!hours.length) {
      hourly.setData([]);
      setText(q('hourly-total'), 'not recorded');
      return;
    }
    const nowHour = new Date().getHours();
    const items = [];
    let sum = 0;
    for (let hr = 0; hr < 24; hr++) {
      const b = hours[hr] || { down: 0, up: 0 };
      sum += total(b);
      items.push({
        key: hr,
        down: b.down || 0,
        up: b.up || 0,
        label: hourLabel(hr),
        sub: `${hourLabel(hr)} – ${hourLabel((hr + 1) % 24)}`,
        muted: key === today && hr > nowHour,
      });
    }
    hourly.setData(items);
    setText(q('hourly-total'), fmtBytes(sum));
  }

  function selectDay(key) {
    selected = key;
    daily.selected = key;
    daily.draw();
    for (const tr of rows.querySelectorAll('tr')) tr.classList.toggle('selected', /** @type {HTMLElement} */ (tr).dataset.date === key);
    loadHourly();
  }

  let loadSeq = 0;
  async function load() {
    const seq = ++loadSeq;
    const n = days;
    let list;
    let hourDays;
    let months;
    try {
      [list, hourDays, months] = await Promise.all([app.GetHistory(n), app.GetHourlyRange(28), app.GetMonthly(12)]);
    } catch {
      return;
    }
    if (seq !== loadSeq) return;
    list = list || [];
    hourDays = hourDays || [];
    months = months || [];
    hoursByDay = new Map(hourDays.map((d) => [d.date, d.hours || []]));
    renderFigures(list);
    daily.setData(list.map((d) => ({ key: d.date, down: d.down || 0, up: d.up || 0, label: dayLabel(d.date) })), selected);
    loadHourly();
    renderHeat(hourDays);
    monthly.setData(months.map((m) => ({ key: m.month, down: m.down || 0, up: m.up || 0, days: m.days || 0, label: monthLabel(m.month) })));
    setText(q('monthly-total'), `${fmtBytes(months.reduce((s, m) => s + total(m), 0))} / yr`);
    renderLog(list);
  }

  // ---- wiring
  wireSegmented(range, (v) => {
    days = Number(v);
    load();
  });
  exportBtn.addEventListener('click', async () => {
    try {
      const file = await app.ExportCSV();
      if (file) showToast(file, { kind: 'success', title: 'History exported' });
    } catch (err) {
      showToast(errorText(err), { kind: 'danger', title: 'Export failed' });
    }
  });
  rows.addEventListener('click', (e) => {
    const tr = /** @type {HTMLElement} */ (e.target).closest('tr[data-date]');
    if (!tr) return;
    selectDay(tr.dataset.date);
    hourlyCard.scrollIntoView({ behavior: 'smooth', block: 'center' });
  });
  heatGrid.addEventListener('mouseover', (e) => {
    const cell = /** @type {HTMLElement} */ (e.target).closest('.hm-cell');
    if (!cell) return;
    for (const c of heatGrid.querySelectorAll('.hm-cell.hover')) c.classList.remove('hover');
    cell.classList.add('hover');
    const r = cell.getBoundingClientRect();
    showTip(tipTitle(esc(cell.dataset.label)) + tipRow('Average', esc(fmtBytes(Number(cell.dataset.value)))), r.left + r.width / 2, r.top);
  });
  heatGrid.addEventListener('mouseleave', () => {
    for (const c of heatGrid.querySelectorAll('.hm-cell.hover')) c.classList.remove('hover');
    hideTip();
  });

  return {
    el,
    show: load,
    hide: hideTip,
    refresh: load,
  };
}
