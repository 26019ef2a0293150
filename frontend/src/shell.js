// The frame around the views: title bar, sidebar, view switching, the live
// sample fan-out, cap status and alerts, update prompts and start-up.
import { h, $, setText, storage } from './dom.js';
import { icon, logo } from './icons.js';
import { fmtRate, fmtBytes, rateParts } from './format.js';
import { AnimatedNumber } from './controls.js';
import { setShown } from './visibility.js';
import { lightQuery } from './theme.js';
import { settingsStore, bindStore, loadSettings, patchSettings, onSettings } from './store.js';
import { showToast, confirmDialog, showUpdateGate, showUpdateToast } from './overlays.js';
import { createCompactWidget } from './views/compact.js';
import { createOverviewView } from './views/overview.js';
import { createUsageView } from './views/usage.js';
import { createAppsView } from './views/apps.js';
import { createSpeedView } from './views/speed.js';
import { createNetworkView } from './views/network.js';
import { createSettingsView } from './views/settings.js';

export const NAV = [
  { key: 'overview', label: 'Overview', icon: 'overview', make: createOverviewView },
  { key: 'usage', label: 'Usage', icon: 'usage', make: createUsageView },
  { key: 'apps', label: 'Apps', icon: 'apps', make: createAppsView },
  { key: 'speed', label: 'Speed test', icon: 'speed', make: createSpeedView },
  { key: 'network', label: 'Network', icon: 'network', make: createNetworkView },
  { key: 'settings', label: 'Settings', icon: 'settings', make: createSettingsView },
];
const VIEW_KEY = 'bt-view';
const EDGES = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

function winButton(id, title, ic, cls = '') {
  return h(`button.wb${cls}#${id}`, { type: 'button', title, 'aria-label': title, html: icon(ic, 15) });
}

function buildTitlebar(mode) {
  const live = (kind) => h(`span.tb-rate.${kind}`, null, h('span.tb-arrow', { html: icon(kind, 13) }), h(`span.tb-val#tb-${kind}`, { text: '—' }));
  return h(
    'header.titlebar',
    null,
    h(
      'div.brand',
      null,
      h('span.brand-logo', { html: logo(22) }),
      h('span.brand-name', null, 'Sorvik', h('span.brand-sub', { text: ' Bandwidth Meter' })),
      mode === 'preview' ? h('span.badge.preview-badge', { text: 'preview data' }) : null,
    ),
    h('div.tb-live#tb-live', { title: 'Current speed' }, live('down'), live('up')),
    h(
      'div.win-btns',
      null,
      winButton('wb-compact', 'Compact widget', 'widget'),
      winButton('wb-min', 'Minimise', 'minimize'),
      winButton('wb-max', 'Maximise', 'maximize'),
      winButton('wb-close', 'Close to tray', 'close', '.close'),
    ),
  );
}

function buildSidebar() {
  const items = NAV.map((n, i) => h(
    'button.nav-item',
    { type: 'button', 'data-view': n.key, title: `${n.label} (Ctrl+${i + 1})` },
    h('span.nav-ico', { html: icon(n.icon, 18) }),
    h('span.nav-label', { text: n.label }),
  ));
  return h(
    'aside.sidebar',
    null,
    h('nav.nav', { 'aria-label': 'Views' }, ...items),
    h(
      'div.status-card',
      null,
      h('div.status-cap', { text: 'Today' }),
      h('div.status-value#sb-today', { text: '—' }),
      h('div.split-bar', null, h('span.seg.d#sb-dbar'), h('span.seg.u#sb-ubar')),
      h('div.status-line#sb-cap'),
    ),
  );
}

/** Split-bar segments grow in proportion; a day without traffic is all download. */
export function setSplit(dbar, ubar, down, up) {
  dbar.style.flexGrow = String(down || 1);
  ubar.style.flexGrow = String(up || 0);
}

/** @param {import('./bridge.js').Bridge} bridge */
export function startShell(bridge) {
  const { app, rt, onEvent, windowOps } = bridge;
  const root = document.documentElement;
  bindStore(app);

  // ---- markup
  const content = h('main.content#content');
  const shell = h('div.shell', null, buildTitlebar(bridge.mode), buildSidebar(), content);
  const widget = createCompactWidget(bridge);
  const appRoot = $('app');
  appRoot.append(shell, widget.el);
  if (bridge.mode === 'desktop') {
    for (const edge of EDGES) {
      appRoot.append(h(`div.resize-edge.${edge}`, { onmousedown: (e) => { if (e.button === 0) rt.startResize(edge); } }));
    }
  }

  // ---- views
  const ctx = { app, onEvent, settingsStore, patchSettings, showToast, confirmDialog, showView: (k) => showView(k) };
  /** @type {Record<string, {el: HTMLElement, show: () => void, hide: () => void, refresh?: () => void, onSample?: (s: any) => void}>} */
  const views = {};
  for (const n of NAV) views[n.key] = n.make(content, ctx);
  let current = null;

  function showView(key) {
    if (!views[key] || key === current) return;
    if (current) {
      views[current].hide();
      views[current].el.classList.remove('active');
    }
    current = key;
    views[key].el.classList.add('active');
    content.scrollTop = 0;
    for (const item of shell.querySelectorAll('.nav-item')) {
      item.classList.toggle('active', /** @type {HTMLElement} */ (item).dataset.view === key);
    }
    views[key].show();
    storage.set(VIEW_KEY, key);
  }

  // ---- wiring
  shell.querySelector('.nav').addEventListener('click', (e) => {
    const item = /** @type {HTMLElement} */ (e.target).closest('.nav-item');
    if (item) showView(item.dataset.view);
  });
  document.addEventListener('keydown', (e) => {
    if (!e.ctrlKey || !/^[1-6]$/.test(e.key)) return;
    e.preventDefault();
    showView(NAV[Number(e.key) - 1].key);
  });
  window.addEventListener('navigate', (e) => showView(/** @type {CustomEvent} */ (e).detail));

  $('wb-compact').addEventListener('click', () => app.SetCompact(true));
  $('wb-min').addEventListener('click', () => windowOps.minimise());
  $('wb-max').addEventListener('click', () => windowOps.toggleMaximise());
  $('wb-close').addEventListener('click', () => {
    setShown(false);
    windowOps.hide();
  });
  const titlebar = shell.querySelector('.titlebar');
  const onButton = (e) => /** @type {HTMLElement} */ (e.target).closest('button, .win-btns');
  titlebar.addEventListener('mousedown', (e) => {
    if (e.button === 0 && e.detail === 1 && !onButton(e)) rt.startDrag();
  });
  titlebar.addEventListener('dblclick', (e) => {
    if (!onButton(e)) windowOps.toggleMaximise();
  });

  // ---- live figures
  const tbDown = $('tb-down');
  const tbUp = $('tb-up');
  const cw = { down: $('cw-down'), downU: $('cw-down-u'), up: $('cw-up'), upU: $('cw-up-u') };
  const downNum = new AnimatedNumber((v) => {
    setText(tbDown, fmtRate(v));
    const p = rateParts(v);
    setText(cw.down, p.value);
    setText(cw.downU, p.unit);
  });
  const upNum = new AnimatedNumber((v) => {
    setText(tbUp, fmtRate(v));
    const p = rateParts(v);
    setText(cw.up, p.value);
    setText(cw.upU, p.unit);
  });

  function applySample(s) {
    settingsStore.sample = s;
    downNum.set(s.downloadBps);
    upNum.set(s.uploadBps);
    widget.chart.push({ t: s.timestamp, d: s.downloadBps, u: s.uploadBps });
    const today = fmtBytes((s.totalDown || 0) + (s.totalUp || 0));
    setText($('sb-today'), today);
    setText($('cw-today'), today);
    setSplit($('sb-dbar'), $('sb-ubar'), s.totalDown, s.totalUp);
    const last = s.latency ? s.latency.last : 0;
    setText($('cw-lat'), last > 0 ? `${Math.round(last)} ms` : last < 0 ? 'offline' : '—');
    for (const key of ['overview', 'network']) views[key].onSample?.(s);
  }

  async function refreshCapStatus() {
    const line = $('sb-cap');
    const s = settingsStore.settings;
    if (!s || !(s.monthlyCapGB > 0)) {
      line.replaceChildren();
      return;
    }
    let gb;
    try {
      gb = await app.GetMonthlyTotalGB();
    } catch {
      return;
    }
    const cap = settingsStore.settings.monthlyCapGB;
    if (!(cap > 0)) return;
    const p = (gb / cap) * 100;
    const cls = p >= 100 ? '.bad' : p >= settingsStore.settings.capWarnPct ? '.warn' : '';
    line.replaceChildren(h(`span${cls}`, { text: `${Math.round(p)}% of ${cap} GB cap` }));
  }

  function onCapAlert(payload) {
    const c = (payload && payload.cycle) || {};
    const used = (c.down || 0) + (c.up || 0);
    if (payload && payload.level === 'reached') {
      showToast(`You've used ${fmtBytes(used)} this cycle.`, { kind: 'danger', title: 'Data cap reached', timeout: 10000 });
    } else {
      const left = fmtBytes((c.capBytes || 0) - used);
      showToast(`${Math.round(c.pct || 0)}% of your cap used — ${left} left.`, { kind: 'warn', title: 'Approaching data cap', timeout: 10000 });
    }
    refreshCapStatus();
  }

  // ---- events
  onEvent('win-visible', (v) => setShown(v));
  onEvent('compact-changed', (on) => widget.setCompactMode(on));
  onEvent('speed-update', applySample);
  onEvent('cap-alert', onCapAlert);
  onEvent('update:required', (st) => showUpdateGate(st, app));
  onEvent('update:available', (st) => showUpdateToast(st));
  document.addEventListener('visibilitychange', () => setShown(!document.hidden));

  onSettings(() => {
    refreshCapStatus();
    if (settingsStore.sample) applySample(settingsStore.sample);
    views.overview.refresh?.();
    if (current === 'usage') views.usage.refresh?.();
  });
  lightQuery().addEventListener('change', () => {
    if (settingsStore.settings.theme === 'system') loadSettings();
  });
  if (typeof app.GetUpdateStatus === 'function') {
    app.GetUpdateStatus().then((st) => {
      if (!st) return;
      if (st.force && st.outdated) showUpdateGate(st, app);
      else if (st.outdated) showUpdateToast(st);
    }, () => {});
  }

  // ---- start-up, one step after the other
  (async () => {
    try {
      await loadSettings();
    } catch (err) {
      console.error('settings could not be loaded', err);
    }
    const remembered = storage.get(VIEW_KEY);
    showView(remembered && views[remembered] ? remembered : 'overview');
    try {
      widget.setCompactMode(await app.IsCompact());
    } catch {
      /* stay on the dashboard */
    }
    try {
      const last = await app.GetLastSample();
      if (last && last.timestamp) applySample(last);
    } catch {
      /* the first "speed-update" fills the figures */
    }
    refreshCapStatus();
    setInterval(refreshCapStatus, 30000);
    requestAnimationFrame(() => root.classList.add('ready'));
  })();

  return { views, showView, applySample, refreshCapStatus };
}
