// Chart and control behaviour in a real canvas, observed through the texts
// the charts write and the elements they place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser } from './harness.js';

const env = useBrowser();

async function blankPage() {
  const page = await env.newPage({ width: 1100, height: 720 });
  await page.goto(`${env.url}index.html`);
  await page.waitForFunction(() => document.documentElement.classList.contains('ready'));
  await page.evaluate(() => {
    // Record the texts each canvas writes, while it still draws them.
    const orig = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function fillText(text, ...rest) {
      (this.canvas.texts ||= []).push(String(text));
      return orig.call(this, text, ...rest);
    };
    window.makeCanvas = (w, h) => {
      const c = document.createElement('canvas');
      c.style.cssText = `position:fixed;left:0;top:0;width:${w}px;height:${h}px`;
      document.body.append(c);
      return c;
    };
  });
  return page;
}

test('live chart: time labels per window, idle scale of 1 KB/s or 10 Kbps', async () => {
  const page = await blankPage();
  const got = await page.evaluate(async () => {
    const { LiveChart } = await import('/src/charts/live.js');
    const { fmtRateShort, setUnits } = await import('/src/format.js');
    const c = window.makeCanvas(800, 240);
    const chart = new LiveChart(c, { fmt: fmtRateShort });
    chart.resize();
    const out = {};
    for (const w of [60, 300, 900]) {
      chart.setWindow(w);
      c.texts = [];
      chart.draw();
      out[w] = c.texts.filter((t) => t.startsWith('-'));
    }
    const settle = () => { for (let i = 0; i < 200; i++) { c.texts = []; chart.draw(); } return c.texts.filter((t) => !t.startsWith('-')); };
    out.bytes = settle();
    setUnits('bits');
    out.bits = settle();
    setUnits('bytes');
    return out;
  });
  assert.deepEqual(got[60], ['-15s', '-30s', '-45s']);
  assert.deepEqual(got[300], ['-1m', '-2m', '-3m', '-4m']);
  assert.deepEqual(got[900], ['-3m', '-6m', '-9m', '-12m']);
  assert.deepEqual(got.bytes, ['256 B/s', '512 B/s', '768 B/s', '1 KB/s']);
  assert.deepEqual(got.bits, ['2.5 Kbps', '5 Kbps', '7.5 Kbps', '10 Kbps']);
  await page.close();
});

test('bar chart: a top of 2 MB for zeros; all labels up to 14 bars, every few beyond', async () => {
  const page = await blankPage();
  const got = await page.evaluate(async () => {
    const { BarChart } = await import('/src/charts/bar.js');
    const { fmtBytes } = await import('/src/format.js');
    const run = async (n, width, opts = {}) => {
      const c = window.makeCanvas(width, 200);
      const chart = new BarChart(c, { fmt: (v) => fmtBytes(v, 0), ...opts });
      chart.resize();
      chart.setData(Array.from({ length: n }, (_, i) => ({ key: i, down: 0, up: 0, label: `d${i}` })));
      await new Promise((r) => setTimeout(r, 800));
      c.texts = [];
      chart.draw();
      c.remove();
      return { values: c.texts.filter((t) => !t.startsWith('d')), labels: c.texts.filter((t) => t.startsWith('d')).length };
    };
    return { fourteen: await run(14, 300), thirty: await run(30, 400), wide: await run(30, 1600), every3: await run(24, 1000, { labelEvery: 3 }) };
  });
  assert.deepEqual(got.fourteen.values, ['512 KB', '1 MB', '2 MB', '2 MB']);
  assert.equal(got.fourteen.labels, 14);
  assert.equal(got.thirty.labels, 6, '400 px hold 7 labels, so every 5th of 30 bars');
  assert.equal(got.wide.labels, 30);
  assert.equal(got.every3.labels, 8);
  await page.close();
});

test('tooltip flips left near the right edge and below near the top', async () => {
  const page = await blankPage();
  const rows = [
    [[300, 300], 'right-above'],
    [[1090, 300], 'left-above'],
    [[300, 20], 'right-below'],
    [[1090, 20], 'left-below'],
  ];
  for (const [[x, y], want] of rows) {
    const got = await page.evaluate(async ([px, py]) => {
      const { showTip } = await import('/src/charts/tooltip.js');
      showTip('<div class="tip-title">now</div>', px, py);
      const r = document.querySelector('.chart-tip').getBoundingClientRect();
      return `${r.left > px ? 'right' : 'left'}-${r.bottom <= py ? 'above' : 'below'}`;
    }, [x, y]);
    assert.equal(got, want, `${x},${y}`);
  }
  await page.close();
});

test('segmented group: a click selects and reports once; setSegment selects silently', async () => {
  const page = await blankPage();
  await page.evaluate(async () => {
    const { wireSegmented, setSegment } = await import('/src/controls.js');
    const box = document.createElement('div');
    box.className = 'segmented';
    box.id = 'seg';
    box.style.cssText = 'position:fixed;left:20px;top:20px;z-index:99999';
    box.innerHTML = '<button data-v="60" class="active">1m</button><button data-v="300">5m</button><button data-v="900">15m</button>';
    document.body.append(box);
    window.heard = [];
    wireSegmented(box, (v) => window.heard.push(v));
    window.setSeg = (v) => setSegment(box, v);
  });
  await page.click('#seg [data-v="300"]');
  await page.click('#seg [data-v="300"]');
  await page.click('#seg [data-v="900"]');
  await page.evaluate(() => window.setSeg(60));
  const got = await page.evaluate(() => ({
    heard: window.heard,
    active: [...document.querySelectorAll('#seg button.active')].map((b) => b.dataset.v),
    thumbFirst: document.querySelector('#seg').firstElementChild.className,
  }));
  assert.deepEqual(got, { heard: ['300', '900'], active: ['60'], thumbFirst: 'seg-thumb' });
  await page.close();
});
