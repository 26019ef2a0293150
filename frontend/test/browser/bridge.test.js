// The two real ways of reaching the back end: the desktop shell's injected
// globals and the program's own HTTP API. The back end here is a small stand-in
// that speaks the same contract.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openReady } from './harness.js';

const SETTINGS = {
  monthlyCapGB: 100, capWarnPct: 80, cycleStartDay: 1, alwaysOnTop: false, units: 'bits', interface: '',
  latencyHost: '1.1.1.1:443', muteNotifications: false, launchAtStartup: true, startMinimized: true,
  startupDefaulted: true, theme: 'light', accent: 'ember',
};
const SAMPLE = {
  timestamp: 1700000000000, downloadBps: 125000, uploadBps: 512, totalDown: 3 * 1024 ** 3, totalUp: 0,
  sessionDown: 0, sessionUp: 0, sessionStart: 1699990000000, peakDown: 0, peakUp: 0,
  latency: { last: -1, avg: 0, min: 0, jitter: 0, loss: 100, samples: [-1], host: '' }, interfaces: [],
};

// ---- browser mode: the program serves the page and /api ---------------------

const calls = [];
let sse = null;
function api(req, res) {
  const url = new URL(req.url, 'http://x');
  if (!url.pathname.startsWith('/api/')) return false;
  const json = (status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(body === undefined ? '' : JSON.stringify(body));
  };
  if (url.pathname === '/api/ping' && req.method === 'GET') return json(200, { ok: true }), true;
  if (url.pathname === '/api/events') {
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
    res.write(': hello\n\n');
    sse = res;
    return true;
  }
  if (url.pathname === '/api/export.csv') {
    res.writeHead(200, { 'Content-Type': 'text/csv', 'Content-Disposition': 'attachment; filename="history-2025.csv"' });
    res.end('date,down,up\n');
    return true;
  }
  let body = '';
  req.on('data', (c) => { body += c; });
  req.on('end', () => {
    const op = url.pathname.slice(5);
    calls.push([op, JSON.parse(body || 'null')]);
    const answers = {
      GetSettings: SETTINGS, GetLastSample: SAMPLE, IsCompact: false, GetMonthlyTotalGB: 85,
      GetUpdateStatus: { current: '2.2.1', latest: '2.2.1', force: false, url: '', message: '', outdated: false },
    };
    if (op === 'SaveSettings') return json(500, { error: "couldn't update Windows startup entry: access denied" });
    if (op in answers) return json(200, answers[op]);
    return json(200, null);
  });
  return true;
}

const env = useBrowser({ api });

test('browser mode: operations are POSTs with JSON arguments, events come over /api/events', async () => {
  const page = await openReady(env);
  assert.equal(await page.locator('.preview-badge').count(), 0);
  assert.equal(await page.evaluate(() => 'sorvikPreview' in window), false);
  // The stored sample, formatted in the stored unit mode and theme.
  const fig = await page.evaluate(() => ({
    down: document.getElementById('tb-down').textContent,
    up: document.getElementById('tb-up').textContent,
    today: document.getElementById('sb-today').textContent,
    lat: document.getElementById('cw-lat').textContent,
    theme: document.documentElement.dataset.theme,
    accent: document.documentElement.dataset.accent,
  }));
  assert.deepEqual(fig, { down: '1.00 Mbps', up: '4.10 Kbps', today: '3.00 GB', lat: 'offline', theme: 'light', accent: 'ember' });
  await page.waitForFunction(() => document.getElementById('sb-cap').textContent === '85% of 100 GB cap');
  assert.equal(await page.$eval('#sb-cap span', (s) => s.className), 'warn');
  assert.ok(calls.some(([op, args]) => op === 'GetSettings' && Array.isArray(args) && args.length === 0));

  for (let i = 0; i < 50 && !sse; i++) await new Promise((r) => setTimeout(r, 20));
  assert.ok(sse, 'the page opened the event stream');
  sse.write(`event: speed-update\ndata: ${JSON.stringify({ ...SAMPLE, timestamp: SAMPLE.timestamp + 1000, totalDown: 0, totalUp: 0 })}\n\n`);
  await page.waitForFunction(() => document.getElementById('sb-today').textContent === '0 B');
  sse.write(`event: cap-alert\ndata: ${JSON.stringify({ level: 'reached', cycle: { down: 100 * 1024 ** 3, up: 0, capBytes: 100 * 1024 ** 3, pct: 100 } })}\n\n`);
  await page.waitForSelector('.toast.danger');
  assert.equal(await page.$eval('.toast.danger span:last-child', (s) => s.textContent), "You've used 100 GB this cycle.");
  await page.close();
});

test('browser mode adapter: failures reject with the error text, ExportCSV downloads', async () => {
  const page = await env.newPage();
  await page.goto(`${env.url}api-free-page`);
  const got = await page.evaluate(async () => {
    const { connectBridge } = await import('/src/bridge.js');
    const b = await connectBridge();
    let failure = null;
    try {
      await b.app.SaveSettings({ theme: 'dark' });
    } catch (e) {
      failure = e.message;
    }
    const windowOps = [b.windowOps.minimise(), b.windowOps.toggleMaximise(), b.windowOps.hide(), b.rt.startDrag(), b.rt.startResize('se')];
    return { mode: b.mode, ops: Object.keys(b.app).length, failure, gb: await b.app.GetMonthlyTotalGB(), windowOps };
  });
  assert.deepEqual(got, {
    mode: 'browser', ops: 28, failure: "couldn't update Windows startup entry: access denied", gb: 85,
    windowOps: [undefined, undefined, undefined, undefined, undefined],
  });
  assert.deepEqual(calls.find(([op]) => op === 'SaveSettings'), ['SaveSettings', [{ theme: 'dark' }]]);
  const [download, name] = await Promise.all([
    page.waitForEvent('download'),
    page.evaluate(async () => {
      const { connectBridge } = await import('/src/bridge.js');
      return (await connectBridge()).app.ExportCSV();
    }),
  ]);
  assert.equal(name, 'history-2025.csv');
  assert.equal(download.suggestedFilename(), 'history-2025.csv');
  await page.close();
});

test('browser mode store: a failed save keeps the patch but takes back the sign-in switches', async () => {
  const page = await env.newPage();
  await page.goto(`${env.url}api-free-page`);
  const got = await page.evaluate(async () => {
    const { connectBridge } = await import('/src/bridge.js');
    const store = await import('/src/store.js');
    store.bindStore((await connectBridge()).app);
    await store.loadSettings();
    let heard = null;
    store.onSettings((s) => { heard = s; });
    const after = await store.patchSettings({ launchAtStartup: false, startMinimized: false, monthlyCapGB: 250 });
    const toast = document.querySelector('.toast.danger');
    return {
      after: [after.launchAtStartup, after.startMinimized, after.monthlyCapGB],
      heard: heard === after,
      toast: [toast.querySelector('b').textContent, toast.querySelector('span:last-child').textContent],
    };
  });
  assert.deepEqual(got, {
    after: [true, true, 250],
    heard: true,
    toast: ["Couldn't save", "couldn't update Windows startup entry: access denied"],
  });
  await page.close();
});

// ---- desktop mode: the shell injects window.sorvik ---------------------------

function injectDesktop(status) {
  const log = [];
  const handlers = {};
  const settings = {
    monthlyCapGB: 0, capWarnPct: 80, cycleStartDay: 1, units: 'bytes', theme: 'dark', accent: 'lime',
    launchAtStartup: false, startMinimized: false,
  };
  const ops = {};
  const answers = {
    GetSettings: settings, IsCompact: false, GetMonthlyTotalGB: 0, GetUpdateStatus: status,
    GetLastSample: { timestamp: 0 },
  };
  for (const op of ['GetSettings', 'SaveSettings', 'IsCompact', 'GetMonthlyTotalGB', 'GetUpdateStatus', 'GetLastSample', 'SetCompact', 'Quit', 'OpenUpdatePage']) {
    ops[op] = (...args) => {
      log.push(op);
      return Promise.resolve(answers[op]);
    };
  }
  const runtime = {
    on(name, fn) {
      (handlers[name] ||= []).push(fn);
      return () => { handlers[name] = handlers[name].filter((f) => f !== fn); };
    },
  };
  for (const k of ['minimise', 'toggleMaximise', 'hide', 'startDrag']) runtime[k] = () => log.push(k);
  runtime.startResize = (edge) => log.push(`startResize:${edge}`);
  window.sorvik = { ops, runtime };
  window.desktopLog = log;
  window.desktopEmit = (name, payload) => (handlers[name] || []).forEach((f) => f(payload));
}

test('desktop mode: window buttons, drag and resize go to the runtime; events arrive by name', async () => {
  const page = await env.newPage({ init: injectDesktop, arg: { outdated: false, force: false } });
  await page.goto(env.url);
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
  assert.equal(await page.locator('.preview-badge').count(), 0);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.accent), 'lime');
  await page.evaluate(() => { window.desktopLog.length = 0; });
  await page.click('#wb-min');
  await page.click('#wb-max');
  await page.mouse.move(500, 20);
  await page.mouse.down();
  await page.mouse.up();
  await page.dblclick('.titlebar .tb-live');
  await page.locator('.resize-edge.se').dispatchEvent('mousedown', { button: 0 });
  await page.click('#wb-compact');
  await page.click('#wb-close');
  const log = await page.evaluate(() => window.desktopLog);
  assert.deepEqual(log.filter((x) => x !== 'startDrag'), ['minimise', 'toggleMaximise', 'toggleMaximise', 'startResize:se', 'SetCompact', 'hide']);
  assert.ok(log.includes('startDrag'));
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('is-hidden')), true);
  await page.evaluate(() => window.desktopEmit('win-visible', true));
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('is-hidden')), false);
  await page.evaluate(() => window.desktopEmit('compact-changed', true));
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('is-compact')), true);
  assert.equal(await page.locator('#sb-cap span').count(), 0, 'no cap, no cap line');
  await page.close();
});

test('desktop mode: an outdated forced version at load raises the gate, and its buttons quit', async () => {
  const status = { current: '2.2.1', latest: '3.0.0', force: true, outdated: true, url: 'https://example.invalid', message: '' };
  const page = await env.newPage({ init: injectDesktop, arg: status });
  await page.goto(env.url);
  await page.waitForSelector('.update-gate.show');
  await page.evaluate(() => { window.desktopLog.length = 0; });
  await page.click('.update-gate .btn.primary');
  await page.waitForFunction(() => window.desktopLog.includes('Quit'));
  assert.deepEqual(await page.evaluate(() => window.desktopLog), ['OpenUpdatePage', 'Quit']);
  await page.close();
});
