// The compact widget: the small always-on-top speed read-out that replaces
// the dashboard while the root has class `is-compact`.
import { h } from '../dom.js';
import { icon } from '../icons.js';
import { fmtRateShort } from '../format.js';
import { LiveChart } from '../charts/live.js';
import { setShown } from '../visibility.js';

/**
 * @param {{app: Record<string, Function>, windowOps: {hide: () => void}, rt: {startDrag: () => void}}} bridge
 */
export function createCompactWidget(bridge) {
  const figure = (kind) => h(
    `div.cw-fig.${kind}`,
    null,
    h('span.cw-arrow', { html: icon(kind, 14) }),
    h(`span.cw-val#cw-${kind}`, { text: '0' }),
    h(`span.cw-unit#cw-${kind}-u`, { text: 'KB/s' }),
  );
  const expand = h('button.cw-btn#cw-expand', { type: 'button', title: 'Open dashboard', 'aria-label': 'Open dashboard', html: icon('expand', 13) });
  const close = h('button.cw-btn#cw-close', { type: 'button', title: 'Hide to tray', 'aria-label': 'Hide to tray', html: icon('close', 13) });
  const canvas = h('canvas#cw-chart');
  const el = h(
    'div.compact-widget',
    null,
    h('div.cw-row', null, figure('down'), figure('up'), h('div.cw-btns', null, expand, close)),
    h('div.cw-chart-box', null, canvas),
    h('div.cw-foot', null, h('span', null, 'Today ', h('b#cw-today', { text: '—' })), h('span#cw-lat', { text: '—' })),
  );
  const chart = new LiveChart(/** @type {HTMLCanvasElement} */ (canvas), { windowSec: 60, fmt: fmtRateShort, compact: true });

  expand.addEventListener('click', () => bridge.app.SetCompact(false));
  close.addEventListener('click', () => {
    setShown(false);
    bridge.windowOps.hide();
  });
  el.addEventListener('mousedown', (e) => {
    if (e.button === 0 && !(/** @type {HTMLElement} */ (e.target)).closest('button')) bridge.rt.startDrag();
  });

  /** @param {boolean} on */
  function setCompactMode(on) {
    document.documentElement.classList.toggle('is-compact', Boolean(on));
    if (on) {
      chart.resize();
      chart.start();
    } else {
      chart.stop();
    }
  }

  return { el, chart, setCompactMode };
}
