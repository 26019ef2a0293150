// Stacked download/upload bar chart with a grow-in, hover and selection.
import { CanvasChart, drawValueGrid } from './base.js';
import { withAlpha } from './paths.js';
import { niceBytes } from '../scale.js';
import { MB } from '../format.js';
import { showTip, hideTip } from './tooltip.js';

const M = { l: 60, r: 8, t: 10, b: 26 };
const GROW_MS = 650;

/** Rounded rectangle with separate top and bottom radii. */
function roundedBar(ctx, x, y, w, h, rTop, rBottom) {
  const t = Math.min(rTop, w / 2, h / 2);
  const b = Math.min(rBottom, w / 2, h / 2);
  ctx.beginPath();
  ctx.moveTo(x + t, y);
  ctx.lineTo(x + w - t, y);
  ctx.arcTo(x + w, y, x + w, y + t, t);
  ctx.lineTo(x + w, y + h - b);
  ctx.arcTo(x + w, y + h, x + w - b, y + h, b);
  ctx.lineTo(x + b, y + h);
  ctx.arcTo(x, y + h, x, y + h - b, b);
  ctx.lineTo(x, y + t);
  ctx.arcTo(x, y, x + t, y, t);
  ctx.closePath();
}

/**
 * @typedef {{key: string|number, down: number, up: number, label: string,
 *   sub?: string, muted?: boolean, days?: number}} BarItem
 */

export class BarChart extends CanvasChart {
  /**
   * @param {HTMLCanvasElement} canvas
   * @param {{fmt?: (v: number) => string, tip?: (item: BarItem) => string,
   *   onSelect?: (item: BarItem, index: number) => void, labelEvery?: number}} [opts]
   */
  constructor(canvas, opts = {}) {
    super(canvas);
    this.fmt = opts.fmt || String;
    this.tip = opts.tip || null;
    this.onSelect = opts.onSelect || null;
    this.labelEvery = opts.labelEvery || 0;
    /** @type {BarItem[]} */
    this.items = [];
    this.selected = null;
    this.top = niceBytes(MB * 1.04);
    this.hover = -1;
    this.progress = 1;
    this.growFrame = 0;
    canvas.addEventListener('mousemove', (e) => this.onMove(e));
    canvas.addEventListener('mouseleave', () => {
      this.hover = -1;
      this.canvas.style.cursor = '';
      hideTip();
      this.draw();
    });
    canvas.addEventListener('click', () => {
      if (this.hover >= 0 && this.onSelect) this.onSelect(this.items[this.hover], this.hover);
    });
  }

  /** @param {BarItem[]} items @param {string|number} [selected] */
  setData(items, selected) {
    this.items = items || [];
    if (selected !== undefined) this.selected = selected;
    let largest = 0;
    for (const it of this.items) largest = Math.max(largest, (it.down || 0) + (it.up || 0));
    this.top = niceBytes(Math.max(MB, largest) * 1.04);
    cancelAnimationFrame(this.growFrame);
    const t0 = performance.now();
    this.progress = 0;
    const grow = () => {
      this.progress = Math.min(1, (performance.now() - t0) / GROW_MS);
      this.draw();
      this.growFrame = this.progress < 1 ? requestAnimationFrame(grow) : 0;
    };
    this.growFrame = requestAnimationFrame(grow);
  }

  slotWidth() {
    return (this.width - M.l - M.r) / Math.max(1, this.items.length);
  }

  onMove(e) {
    const r = this.canvas.getBoundingClientRect();
    const idx = Math.floor((e.clientX - r.left - M.l) / this.slotWidth());
    const next = idx >= 0 && idx < this.items.length ? idx : -1;
    if (next !== this.hover) {
      this.hover = next;
      this.canvas.style.cursor = next >= 0 && this.onSelect ? 'pointer' : '';
      this.draw();
    }
    if (next >= 0 && this.tip) showTip(this.tip(this.items[next]), e.clientX, e.clientY);
    else hideTip();
  }

  destroy() {
    cancelAnimationFrame(this.growFrame);
    super.destroy();
  }

  draw() {
    if (!this.drawable) return;
    const { ctx, palette: pal, items } = this;
    const plotW = this.width - M.l - M.r;
    const plotH = this.height - M.t - M.b;
    const base = M.t + plotH;
    const n = items.length;
    const slot = this.slotWidth();
    const barW = Math.min(34, Math.max(2, slot * 0.62));
    const r = Math.min(5, barW / 2.5);
    const ease = 1 - (1 - this.progress) ** 3;
    this.clear();
    drawValueGrid(ctx, {
      left: M.l, right: this.width - 8, top: M.t, plotH, top4: this.top, max: this.top, fmt: this.fmt, pal,
    });

    const step = this.labelEvery || Math.ceil(n / Math.max(1, Math.floor(this.width / 52)));
    ctx.font = `500 10.5px ${pal.font}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    const downFill = withAlpha(pal.down, 0.55);
    for (let i = 0; i < n; i++) {
      const it = items[i];
      const sx = M.l + i * slot;
      const cx = sx + slot / 2;
      const marked = i === this.hover || (this.selected !== null && it.key === this.selected);
      if (marked) {
        ctx.globalAlpha = 1;
        ctx.fillStyle = withAlpha(pal.down, 0.07);
        roundedBar(ctx, sx + 1, M.t, Math.max(0, slot - 2), plotH, 6, 6);
        ctx.fill();
      }
      ctx.globalAlpha = it.muted ? 0.35 : this.hover >= 0 && this.hover !== i ? 0.45 : 1;
      const dh = ((it.down || 0) / this.top) * plotH * ease;
      const uh = ((it.up || 0) / this.top) * plotH * ease;
      const x = cx - barW / 2;
      const hasUp = uh > 0.5;
      if (dh > 0) {
        const g = ctx.createLinearGradient(0, base - dh, 0, base);
        g.addColorStop(0, pal.down);
        g.addColorStop(1, downFill);
        ctx.fillStyle = g;
        roundedBar(ctx, x, base - dh, barW, dh, hasUp ? 0 : r, Math.min(2, dh / 2));
        ctx.fill();
      }
      if (hasUp) {
        const gap = dh > 0 ? 1.5 : 0;
        ctx.fillStyle = pal.up;
        roundedBar(ctx, x, base - dh - gap - uh, barW, uh, r, 0);
        ctx.fill();
      }
      ctx.globalAlpha = 1;
      if (n <= 14 || i % step === 0) {
        ctx.fillStyle = i === this.hover ? pal.text : pal.axis;
        ctx.fillText(it.label ?? '', cx, base + 8);
      }
    }
  }
}
