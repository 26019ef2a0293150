// Overview. The live throughput chart is in place; the gauges, latency card,
// tiles and top apps are still to come and show as a tidy placeholder.
import { h } from '../dom.js';
import { fmtRateShort } from '../format.js';
import { LiveChart } from '../charts/live.js';
import { wireSegmented } from '../controls.js';
import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createOverviewView(content) {
  const view = comingSoonView(content, {
    key: 'overview',
    title: 'Overview',
    subtitle: 'Live speeds, latency and today at a glance',
    icon: 'overview',
    blurb: 'Gauges, the latency card and the day, week, cycle and session tiles are on their way.',
    features: [
      ['calendar', 'Today', 'Traffic so far, against yesterday'],
      ['trend', 'Last 7 days', 'Daily totals and average'],
      ['database', 'Billing cycle', 'Progress toward your cap'],
      ['clock', 'Session', 'Since the meter started'],
    ],
  });
  const range = h(
    'div.segmented#ov-window',
    { role: 'group', 'aria-label': 'Chart window' },
    h('button.active', { type: 'button', 'data-v': '60', text: '1m' }),
    h('button', { type: 'button', 'data-v': '300', text: '5m' }),
    h('button', { type: 'button', 'data-v': '900', text: '15m' }),
  );
  const canvas = /** @type {HTMLCanvasElement} */ (h('canvas#live-chart'));
  const card = h(
    'section.card.chart-card',
    null,
    h(
      'div.card-head',
      null,
      h('h2.card-title', { text: 'Live throughput' }),
      h(
        'div.card-tools',
        null,
        h('span.legend', null, h('span.dot'), 'Download', h('span.dot.up'), 'Upload'),
        range,
      ),
    ),
    h('div.chart-box', null, canvas),
  );
  view.el.querySelector('.page-head').after(card);
  const chart = new LiveChart(canvas, { windowSec: 60, fmt: fmtRateShort });
  wireSegmented(range, (v) => chart.setWindow(Number(v)));

  return {
    el: view.el,
    show: () => chart.start(),
    hide: () => chart.stop(),
    onSample: (s) => chart.push({ t: s.timestamp, d: s.downloadBps, u: s.uploadBps }),
  };
}
