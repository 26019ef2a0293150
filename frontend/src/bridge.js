// The only code that knows how the back end is reached. Three ways, tried in
// this order:
//  1. the desktop shell injects `window.sorvik` = { ops, runtime } before the
//     page's script runs;
//  2. the program serves the page over HTTP itself (browser mode): operations
//     are `POST /api/<Operation>` with a JSON array of arguments, events come
//     over `EventSource('/api/events')`; `GET /api/ping` tells it apart from
//     any other web server;
//  3. neither: the preview back end invents data in memory.

/** Every operation the back end offers, by name. */
export const OPERATIONS = [
  'CancelSpeedTest', 'ClearSpeedTests', 'ExportCSV', 'GetAppUsage', 'GetConnectionInfo',
  'GetDataPath', 'GetHistory', 'GetHourlyDay', 'GetHourlyRange', 'GetInterfaces',
  'GetLastSample', 'GetMonthly', 'GetMonthlyTotalGB', 'GetSettings', 'GetSpeedTests',
  'GetSummary', 'GetUpdateStatus', 'IsCompact', 'OpenDataFolder', 'OpenFileLocation',
  'OpenUpdatePage', 'Quit', 'ResetHistory', 'ResetSession', 'RunSpeedTest', 'SaveSettings',
  'SetCompact', 'ShowWindow',
];

/** Every event the back end emits. */
export const EVENTS = [
  'speed-update', 'win-visible', 'cap-alert', 'compact-changed', 'speedtest-progress',
  'update:required', 'update:available',
];

/**
 * @typedef {Record<string, (...args: any[]) => Promise<any>>} Ops
 * @typedef {{
 *   on: (name: string, fn: (payload: any) => void) => () => void,
 *   minimise: () => void, toggleMaximise: () => void, hide: () => void,
 *   startDrag: () => void, startResize: (edge: string) => void,
 * }} Runtime
 * @typedef {{mode: 'desktop'|'browser'|'preview', app: Ops, rt: Runtime,
 *   onEvent: Runtime['on'], windowOps: {minimise: () => void, toggleMaximise: () => void, hide: () => void},
 *   preview?: object}} Bridge
 */

const noop = () => {};

/** The message of a rejection, whether it is an error object or plain text. */
export function errorText(err) {
  if (err && typeof err === 'object' && 'message' in err) return String(err.message);
  return String(err);
}

function wrap(mode, app, rt, extra = {}) {
  return {
    mode,
    app,
    rt,
    onEvent: (name, fn) => rt.on(name, fn),
    windowOps: {
      minimise: () => rt.minimise(),
      toggleMaximise: () => rt.toggleMaximise(),
      hide: () => rt.hide(),
    },
    ...extra,
  };
}

// ---- browser mode -----------------------------------------------------------

async function failureText(res) {
  try {
    const body = await res.json();
    if (body && typeof body.error === 'string') return body.error;
  } catch {
    /* not JSON */
  }
  return `${res.status} ${res.statusText}`.trim();
}

async function call(name, args) {
  const res = await fetch(`/api/${name}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  if (!res.ok) throw new Error(await failureText(res));
  const text = await res.text();
  return text ? JSON.parse(text) : undefined;
}

/** The file name from a Content-Disposition header, if it carries one. */
export function dispositionName(header) {
  if (!header) return '';
  const star = /filename\*\s*=\s*(?:UTF-8'')?([^;]+)/i.exec(header);
  if (star) {
    try {
      return decodeURIComponent(star[1].trim().replace(/^"|"$/g, ''));
    } catch {
      /* fall through to the plain name */
    }
  }
  const plain = /filename\s*=\s*("([^"]*)"|[^;]+)/i.exec(header);
  return plain ? (plain[2] ?? plain[1]).trim() : '';
}

// In a browser the page can't show a native save dialog, so the export is a
// download of what the program would have written.
async function exportCsv() {
  const res = await fetch('/api/export.csv');
  if (!res.ok) throw new Error(await failureText(res));
  const name = dispositionName(res.headers.get('Content-Disposition')) || 'bandwidth-history.csv';
  const url = URL.createObjectURL(await res.blob());
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  return name;
}

function browserBridge() {
  const app = {};
  for (const name of OPERATIONS) app[name] = (...args) => call(name, args);
  app.ExportCSV = exportCsv;
  let source = null;
  const rt = {
    on(name, fn) {
      if (!source) source = new EventSource('/api/events');
      const listener = (e) => {
        let payload;
        try {
          payload = JSON.parse(e.data);
        } catch {
          return;
        }
        fn(payload);
      };
      source.addEventListener(name, listener);
      return () => source.removeEventListener(name, listener);
    },
    minimise: noop,
    toggleMaximise: noop,
    hide: noop,
    startDrag: noop,
    startResize: noop,
  };
  return wrap('browser', app, rt);
}

async function servedByProgram() {
  if (!/^https?:$/.test(location.protocol)) return false;
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), 1500);
  try {
    const res = await fetch('/api/ping', { signal: ctl.signal, cache: 'no-store' });
    if (!res.ok) return false;
    await res.json();
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

// ---- detection --------------------------------------------------------------

/** @returns {Promise<Bridge>} */
export async function connectBridge() {
  const host = /** @type {any} */ (window).sorvik;
  if (host && host.ops && host.runtime && typeof host.runtime.on === 'function') {
    const rt = { minimise: noop, toggleMaximise: noop, hide: noop, startDrag: noop, startResize: noop };
    for (const k of Object.keys(rt)) if (typeof host.runtime[k] === 'function') rt[k] = host.runtime[k].bind(host.runtime);
    rt.on = host.runtime.on.bind(host.runtime);
    return wrap('desktop', host.ops, rt);
  }
  if (await servedByProgram()) return browserBridge();
  const { previewBackEnd } = await import('./preview.js');
  const preview = previewBackEnd();
  return wrap('preview', preview.app, preview.rt, { preview });
}
