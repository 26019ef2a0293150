import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openReady, activeView } from './harness.js';

const env = useBrowser();

test('the shell renders around the preview back end, with its badge and live figures', async () => {
  const page = await openReady(env);
  const shape = await page.evaluate(() => ({
    title: document.title,
    lang: document.documentElement.lang,
    bodyChildren: [...document.body.children].filter((e) => e.tagName !== 'SCRIPT').map((e) => e.id),
    badge: document.querySelector('.titlebar .badge')?.textContent,
    brand: document.querySelector('.brand-name').textContent,
    regions: ['header.titlebar', 'aside.sidebar', 'main.content#content', '.compact-widget'].map((s) => Boolean(document.querySelector(s))),
    nav: [...document.querySelectorAll('.nav-item')].map((b) => [b.dataset.view, b.title]),
    views: [...document.querySelectorAll('#content > section.view')].map((s) => s.id),
    buttons: ['wb-compact', 'wb-min', 'wb-max', 'wb-close'].map((id) => document.getElementById(id).title),
  }));
  assert.equal(shape.title, 'Sorvik Bandwidth Meter');
  assert.equal(shape.lang, 'en');
  assert.equal(shape.badge, 'preview data');
  assert.equal(shape.brand, 'Sorvik Bandwidth Meter');
  assert.deepEqual(shape.regions, [true, true, true, true]);
  assert.deepEqual(shape.nav, [
    ['overview', 'Overview (Ctrl+1)'], ['usage', 'Usage (Ctrl+2)'], ['apps', 'Apps (Ctrl+3)'],
    ['speed', 'Speed test (Ctrl+4)'], ['network', 'Network (Ctrl+5)'], ['settings', 'Settings (Ctrl+6)'],
  ]);
  assert.deepEqual(shape.views, ['view-overview', 'view-usage', 'view-apps', 'view-speed', 'view-network', 'view-settings']);
  assert.deepEqual(shape.buttons, ['Compact widget', 'Minimise', 'Maximise', 'Close to tray']);

  await page.waitForFunction(() => document.getElementById('tb-down').textContent !== '—');
  const live = await page.evaluate(() => ({
    down: document.getElementById('tb-down').textContent,
    up: document.getElementById('tb-up').textContent,
    today: document.getElementById('sb-today').textContent,
    cap: document.getElementById('sb-cap').textContent,
  }));
  assert.match(live.down, /^\d+(\.\d+)? (B|KB|MB|GB)\/s$/);
  assert.match(live.up, /^\d+(\.\d+)? (B|KB|MB|GB)\/s$/);
  assert.match(live.today, /^\d+(\.\d+)? (MB|GB)$/);
  assert.match(live.cap, /^\d+% of 300 GB cap$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('navigation by click, Ctrl+digit and "navigate", remembered under bt-view', async () => {
  const page = await openReady(env);
  const steps = [
    ['click', 'usage', 'usage'],
    ['key', 'Control+4', 'speed'],
    ['navigate', 'network', 'network'],
    ['key', 'Control+7', 'network'],
    ['key', 'Control+0', 'network'],
    ['key', '2', 'network'],
    ['navigate', 'nowhere', 'network'],
    ['click', 'settings', 'settings'],
    ['key', 'Control+1', 'overview'],
  ];
  for (const [how, arg, want] of steps) {
    if (how === 'click') await page.click(`.nav-item[data-view="${arg}"]`);
    if (how === 'key') await page.keyboard.press(arg);
    if (how === 'navigate') await page.evaluate((k) => window.dispatchEvent(new CustomEvent('navigate', { detail: k })), arg);
    assert.deepEqual(await activeView(page), { view: want, nav: want, count: 1 }, `${how} ${arg}`);
  }
  await page.keyboard.press('Control+3');
  assert.equal(await page.evaluate(() => localStorage.getItem('bt-view')), 'apps');
  await page.reload();
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
  assert.equal((await activeView(page)).view, 'apps');
  await page.close();
});

test('the remembered view decides the first view; anything unknown starts on Overview', async () => {
  for (const [stored, want] of [[null, 'overview'], ['bogus', 'overview'], ['', 'overview'], ['usage', 'usage'], ['settings', 'settings']]) {
    const page = await openReady(env, { view: stored });
    assert.equal((await activeView(page)).view, want, `bt-view=${stored}`);
    await page.close();
  }
});

test('themes and accents set the root attributes and the custom properties', async () => {
  const page = await openReady(env);
  const rows = [
    [{ theme: 'dark', accent: 'aurora' }, 'dark', 'aurora', '#07090e', '#22d3ee', '#c084fc'],
    [{ theme: 'light', accent: 'ocean' }, 'light', 'ocean', '#eef1f6', '#0284c7', '#0d9488'],
    [{ theme: 'dark', accent: 'ember' }, 'dark', 'ember', '#07090e', '#fb923c', '#facc15'],
    [{ theme: 'light', accent: 'mono' }, 'light', 'mono', '#eef1f6', '#1f2937', '#6b7280'],
    [{ theme: 'dark', accent: 'lime' }, 'dark', 'lime', '#07090e', '#a3e635', '#60a5fa'],
    [{ theme: 'light', accent: '' }, 'light', 'aurora', '#eef1f6', '#0891b2', '#9333ea'],
  ];
  for (const [patch, theme, accent, bg, down, up] of rows) {
    const got = await page.evaluate(async (p) => {
      let fired = 0;
      const count = () => fired++;
      window.addEventListener('themechange', count);
      await window.sorvikPreview.page.patchSettings(p, { quiet: true });
      window.removeEventListener('themechange', count);
      const root = document.documentElement;
      const cs = getComputedStyle(root);
      return {
        theme: root.dataset.theme,
        accent: root.dataset.accent,
        vars: ['--bg', '--down', '--up'].map((v) => cs.getPropertyValue(v).trim()),
        scheme: cs.colorScheme,
        fired,
      };
    }, patch);
    assert.deepEqual(got, { theme, accent, vars: [bg, down, up], scheme: theme, fired: 1 }, JSON.stringify(patch));
  }
  await page.close();
});

test('theme "system" follows the colour scheme the system prefers', async () => {
  const page = await openReady(env);
  for (const [scheme, want] of [['light', 'light'], ['dark', 'dark']]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.evaluate(() => window.sorvikPreview.page.patchSettings({ theme: 'system' }, { quiet: true }));
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), want);
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  await page.close();
});

test('the two narrow-window breakpoints change the layout', async () => {
  const page = await openReady(env);
  const rows = [
    [1300, { sidebar: 216, label: true, status: true, tileCols: 4 }],
    [1241, { sidebar: 216, label: true, status: true, tileCols: 4 }],
    [1240, { sidebar: 216, label: true, status: true, tileCols: 2 }],
    [1100, { sidebar: 216, label: true, status: true, tileCols: 2 }],
    [1080, { sidebar: 68, label: false, status: false, tileCols: 2 }],
    [860, { sidebar: 68, label: false, status: false, tileCols: 2 }],
  ];
  for (const [width, want] of rows) {
    await page.setViewportSize({ width, height: 700 });
    const got = await page.evaluate(() => ({
      sidebar: Math.round(document.querySelector('.sidebar').getBoundingClientRect().width),
      label: getComputedStyle(document.querySelector('.nav-label')).display !== 'none',
      status: getComputedStyle(document.querySelector('.status-card')).display !== 'none',
      tileCols: getComputedStyle(document.querySelector('.view.active .tiles')).gridTemplateColumns.split(' ').length,
    }));
    assert.deepEqual(got, want, `width ${width}`);
  }
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
  assert.ok(fits, 'nothing overflows sideways at the narrowest width');
  await page.close();
});

test('closing to the tray pauses the page until the back end shows the window again', async () => {
  const page = await openReady(env);
  const hidden = () => page.evaluate(() => document.documentElement.classList.contains('is-hidden'));
  assert.equal(await hidden(), false);
  await page.click('#wb-close');
  assert.equal(await hidden(), true);
  await page.evaluate(() => window.sorvikPreview.emit('win-visible', true));
  assert.equal(await hidden(), false);
  await page.evaluate(() => window.sorvikPreview.emit('win-visible', false));
  assert.equal(await hidden(), true);
  await page.close();
});

test('the compact widget takes over only once "compact-changed" arrives', async () => {
  const page = await openReady(env);
  const mode = () => page.evaluate(() => ({
    compact: document.documentElement.classList.contains('is-compact'),
    shell: getComputedStyle(document.querySelector('.shell')).display !== 'none',
    widget: getComputedStyle(document.querySelector('.compact-widget')).display !== 'none',
  }));
  assert.deepEqual(await mode(), { compact: false, shell: true, widget: false });
  await page.click('#wb-compact');
  await page.waitForFunction(() => document.documentElement.classList.contains('is-compact'));
  assert.deepEqual(await mode(), { compact: true, shell: false, widget: true });
  await page.waitForFunction(() => document.getElementById('cw-today').textContent !== '—');
  await page.hover('.compact-widget');
  await page.click('#cw-expand');
  await page.waitForFunction(() => !document.documentElement.classList.contains('is-compact'));
  assert.deepEqual(await mode(), { compact: false, shell: true, widget: false });
  await page.close();
});
