import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openReady, activeView } from './harness.js';

const env = useBrowser();

const toasts = (page) => page.$$eval('.toasts .toast', (els) => els.map((t) => ({
  cls: [...t.classList].filter((c) => c !== 'toast' && c !== 'show').join(' '),
  title: t.querySelector('b')?.textContent ?? null,
  text: t.querySelector('.toast-text span').textContent,
})));

test('toasts stack newest last, keep markup as text, and leave on time or on click', async () => {
  const page = await openReady(env);
  await page.evaluate(() => {
    const { showToast } = window.sorvikPreview.page;
    showToast('first', { timeout: 300 });
    showToast('<b>second</b>', { kind: 'warn', title: 'Heads up', timeout: 600 });
    showToast('third', { kind: 'danger', title: 'Stays', timeout: 60000 });
    showToast('fourth', { kind: 'success', timeout: 60000 });
  });
  assert.deepEqual(await toasts(page), [
    { cls: 'info', title: null, text: 'first' },
    { cls: 'warn', title: 'Heads up', text: '<b>second</b>' },
    { cls: 'danger', title: 'Stays', text: 'third' },
    { cls: 'success', title: null, text: 'fourth' },
  ]);
  const box = await page.$eval('.toasts', (el) => ({ live: el.getAttribute('aria-live'), position: getComputedStyle(el).position }));
  assert.deepEqual(box, { live: 'polite', position: 'fixed' });
  await page.waitForFunction(() => document.querySelectorAll('.toasts .toast').length === 2);
  assert.deepEqual((await toasts(page)).map((t) => t.text), ['third', 'fourth']);
  await page.click('.toasts .toast.danger');
  await page.waitForFunction(() => document.querySelectorAll('.toasts .toast').length === 1);
  assert.deepEqual((await toasts(page)).map((t) => t.text), ['fourth']);
  await page.close();
});

test('cap alerts become toasts with the cycle figures', async () => {
  const page = await openReady(env);
  const GB = 1024 ** 3;
  await page.evaluate((gb) => {
    const { emit } = window.sorvikPreview;
    emit('cap-alert', { level: 'warn', cycle: { pct: 82.4, capBytes: 100 * gb, down: 70 * gb, up: 12.4 * gb } });
    emit('cap-alert', { level: 'warn', cycle: { pct: 104.6, capBytes: 100 * gb, down: 90 * gb, up: 14.6 * gb } });
    emit('cap-alert', { level: 'reached', cycle: { pct: 101, capBytes: 100 * gb, down: 95 * gb, up: 6 * gb } });
  }, GB);
  assert.deepEqual(await toasts(page), [
    { cls: 'warn', title: 'Approaching data cap', text: '82% of your cap used — 17.6 GB left.' },
    { cls: 'warn', title: 'Approaching data cap', text: '105% of your cap used — 0 B left.' },
    { cls: 'danger', title: 'Data cap reached', text: "You've used 101 GB this cycle." },
  ]);
  await page.close();
});

test('the confirmation dialog answers Enter, Escape, the backdrop and its buttons', async () => {
  const page = await openReady(env);
  const cases = [
    ['Enter', true], ['Escape', false], ['backdrop', false], ['cancel', false], ['confirm', true], ['inside', null],
  ];
  for (const [how, want] of cases) {
    await page.evaluate((danger) => {
      window.answer = undefined;
      window.sorvikPreview.page.confirmDialog({ title: 'Erase all?', body: 'Gone for good.', confirm: 'Erase', danger })
        .then((a) => { window.answer = a; });
    }, how === 'Enter');
    await page.waitForSelector('.modal-backdrop.show');
    const shape = await page.evaluate(() => ({
      role: document.querySelector('.modal').getAttribute('role'),
      title: document.querySelector('.modal h2').textContent,
      body: document.querySelector('.modal p').textContent,
      buttons: [...document.querySelectorAll('.modal-actions button')].map((b) => [b.textContent, b.className]),
      focused: document.activeElement.textContent,
    }));
    const danger = how === 'Enter';
    assert.deepEqual(shape, {
      role: 'dialog',
      title: 'Erase all?',
      body: 'Gone for good.',
      buttons: [['Cancel', 'btn ghost'], ['Erase', danger ? 'btn danger' : 'btn primary']],
      focused: 'Erase',
    });
    if (how === 'Enter' || how === 'Escape') {
      await page.click('.modal h2'); // focus away from the buttons first
      await page.keyboard.press(how);
    } else if (how === 'backdrop') await page.mouse.click(5, 5);
    else if (how === 'cancel') await page.click('.modal-actions .ghost');
    else if (how === 'confirm') await page.click('.modal-actions .primary');
    else if (how === 'inside') await page.click('.modal p');
    if (want === null) {
      assert.equal(await page.evaluate(() => window.answer), undefined, 'a click inside the dialog answers nothing');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.answer === false);
    } else {
      await page.waitForFunction(() => window.answer !== undefined);
      assert.equal(await page.evaluate(() => window.answer), want, how);
    }
    await page.waitForFunction(() => !document.querySelector('.modal-backdrop'));
  }
  // The dialog's keys are gone with it: Ctrl+2 navigates again.
  await page.keyboard.press('Control+2');
  assert.equal((await activeView(page)).view, 'usage');
  await page.close();
});

const STATUS = { current: '2.2.1', latest: '2.3.0', force: true, url: 'https://example.invalid/get', message: 'This release fixes a security issue.', outdated: true };

test('the update gate swallows every key for good and offers its two buttons', async () => {
  const page = await openReady(env);
  await page.evaluate(() => {
    window.seen = [];
    document.addEventListener('keydown', (e) => window.seen.push(e.key), true);
  });
  await page.evaluate((st) => window.sorvikPreview.emit('update:required', st), STATUS);
  await page.waitForSelector('.modal-backdrop.update-gate.show');
  for (const key of ['Control+2', 'Enter', 'Escape', 'Control+6', 'Tab']) {
    await page.keyboard.press(key);
    assert.equal((await activeView(page)).view, 'overview', key);
    assert.equal(await page.locator('.update-gate').count(), 1, key);
  }
  assert.deepEqual(await page.evaluate(() => window.seen), [], 'no other listener saw a key');
  const gate = await page.evaluate(() => ({
    role: document.querySelector('.update-gate .modal').getAttribute('role'),
    title: document.querySelector('.update-gate h2').textContent,
    paras: [...document.querySelectorAll('.update-gate p')].map((p) => p.textContent),
    buttons: [...document.querySelectorAll('.update-gate .modal-actions button')].map((b) => b.textContent),
  }));
  assert.deepEqual(gate, {
    role: 'alertdialog',
    title: 'Update required',
    paras: [
      'Sorvik Bandwidth Meter 2.3.0 is out. Version 2.2.1 can no longer be used — please install the new version.',
      'This release fixes a security issue.',
    ],
    buttons: ['Exit', 'Update now'],
  });
  // The gate covers the page: a click on the sidebar does not get through.
  await page.mouse.click(60, 120);
  assert.equal((await activeView(page)).view, 'overview');
  // A second forced update adds nothing.
  await page.evaluate((st) => window.sorvikPreview.emit('update:required', { ...st, latest: '2.4.0' }), STATUS);
  assert.equal(await page.locator('.update-gate').count(), 1);
  await page.close();
});

test('a forced update without a URL offers only "Exit"; update toasts skip forced versions', async () => {
  const page = await openReady(env);
  await page.evaluate((st) => {
    const { emit } = window.sorvikPreview;
    emit('update:available', { ...st, force: true });
    emit('update:available', { ...st, force: false, message: '' });
    emit('update:available', { ...st, force: false, latest: '2.3.1', message: 'Faster charts.' });
  }, STATUS);
  assert.deepEqual(await toasts(page), [
    { cls: 'info', title: 'Sorvik Bandwidth Meter 2.3.0 is available', text: "You're on 2.2.1." },
    { cls: 'info', title: 'Sorvik Bandwidth Meter 2.3.1 is available', text: 'Faster charts.' },
  ]);
  await page.evaluate((st) => window.sorvikPreview.emit('update:required', { ...st, url: '', message: '' }), STATUS);
  await page.waitForSelector('.update-gate.show');
  assert.deepEqual(await page.$$eval('.update-gate .modal-actions button', (bs) => bs.map((b) => b.textContent)), ['Exit']);
  assert.equal(await page.locator('.update-gate p').count(), 1);
  await page.close();
});
