// Scrolling throughput chart for the overview and the compact widget.
import { CanvasChart, drawValueGrid } from './base.js';
import { smoothPath, smoothPiece, withAlpha } from './paths.js';
import { niceRate } from '../scale.js';
import { escapeHtml } from '../format.js';
import { isShown } from '../visibility.js';
import { showTip, hideTip, tipTitle, tipRow } from './tooltip.js';

const HOLD_MS = 960 * 1000;
const FULL = { l: 64, r: 10, t: 12, b: 22 };
const COMPACT = { l: 0, r: 0, t: 4, b: 0 };
/** Points per stroked stretch of a line. */
const STRETCH = 24;

/** First index whose time is at or after t (points are in time order). */
function firstFrom(points, t) {
  let lo = 0;
  let hi = points.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (points[mid].t < t) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

const timeLabel = (sec) => (sec < 60 ? `-${sec}s` : `-${Math.round(sec / 60)}m`);

export class LiveChart extends CanvasChart {
  /**
   * @param {HTMLCanvasElement} canvas
   * @param {{windowSec?: number, fmt?: (v: number) => string, compact?: boolean}} [opts]
   */
  constructor(canvas, opts = {}) {
    super(canvas);
    this.windowSec = opts.windowSec || 60;
    this.fmt = opts.fmt || String;
    this.compact = Boolean(opts.compact);
    /** @type {{t: number, d: number, u: number}[]} */
    this.points = [];
    this.max = 1;
    this.target = 1;
    this.lag = 1000;
    this.stretch = STRETCH;
    this.running = false;
    this.timer = 0;
    this.frame = 0;
    /** pointer position inside the canvas and in the window, or null */
    this.pointer = null;
    this.pass = this.pass.bind(this);
    if (!this.compact) {
      canvas.addEventListener('mousemove', (e) => {
        const r = canvas.getBoundingClientRect();
        this.pointer = { x: e.clientX - r.left, cx: e.clientX, cy: e.clientY };
      });
      canvas.addEventListener('mouseleave', () => {
        this.pointer = null;
        hideTip();
      });
    }
  }

  /** @param {{t: number, d: number, u: number}} p */
  push(p) {
    this.points.push(p);
    const cut = p.t - HOLD_MS;
    let drop = 0;
    while (drop < this.points.length && this.points[drop].t < cut) drop++;
    if (drop) this.points.splice(0, drop);
  }

  /** @param {number} sec */
  setWindow(sec) {
    this.windowSec = Number(sec) || 60;
    if (isShown()) this.draw();
  }

  start() {
    if (this.running) return;
    this.running = true;
    this.frame = requestAnimationFrame(this.pass);
  }

  stop() {
    this.running = false;
    clearTimeout(this.timer);
    cancelAnimationFrame(this.frame);
    this.timer = 0;
    this.frame = 0;
    hideTip();
  }

  pass() {
    this.frame = 0;
    if (!this.running) return;
    if (isShown()) this.draw();
    this.timer = setTimeout(() => {
      this.frame = requestAnimationFrame(this.pass);
    }, isShown() ? 80 : 1000);
  }

  destroy() {
    this.stop();
    super.destroy();
  }

  /** @param {number} [now] */
  draw(now = Date.now()) {
    if (!this.drawable) return;
    const { ctx, palette: pal } = this;
    const m = this.compact ? COMPACT : FULL;
    const plotW = this.width - m.l - m.r;
    const plotH = this.height - m.t - m.b;
    const span = this.windowSec * 1000;
    const right = now - this.lag;
    const left = right - span;
    const from = firstFrom(this.points, left - 2000);
    const vis = this.points.length - from;

    let peak = 0;
    for (let i = from; i < this.points.length; i++) {
      const p = this.points[i];
      if (p.d > peak) peak = p.d;
      if (p.u > peak) peak = p.u;
    }
    this.target = niceRate(Math.max(peak * 1.08, 1024));
    this.max += (this.target - this.max) * 0.12;
    if (Math.abs(this.target - this.max) <= this.target * 0.002) this.max = this.target;

    this.clear();
    if (!this.compact) {
      drawValueGrid(ctx, {
        left: m.l, right: m.l + plotW, top: m.t, plotH, top4: this.target, max: this.max, fmt: this.fmt, pal,
      });
      this.drawTimeLabels(m, plotW, plotH);
    }

    const xOf = (t) => m.l + ((t - left) / span) * plotW;
    const yOf = (v) => m.t + plotH - (v / this.max) * plotH;
    const down = new Array(vis);
    const up = new Array(vis);
    for (let i = 0; i < vis; i++) {
      const p = this.points[from + i];
      const x = xOf(p.t);
      down[i] = { x, y: yOf(p.d) };
      up[i] = { x, y: yOf(p.u) };
    }
    if (vis >= 2) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(m.l, 0, plotW, this.height);
      ctx.clip();
      this.drawSeries(up, pal.up, 0.22, m.t, plotH);
      this.drawSeries(down, pal.down, 0.32, m.t, plotH);
      ctx.restore();
    }
    if (!this.compact) this.drawHover(m, plotW, plotH, from, vis, xOf, yOf, left, span, now);
  }

  drawTimeLabels(m, plotW, plotH) {
    const { ctx, palette: pal } = this;
    const step = this.windowSec <= 60 ? 15 : this.windowSec <= 300 ? 60 : 180;
    ctx.save();
    ctx.fillStyle = pal.axis;
    ctx.font = `500 10.5px ${pal.font}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    for (let s = step; s < this.windowSec; s += step) {
      const x = m.l + plotW - (s / this.windowSec) * plotW;
      ctx.fillText(timeLabel(s), x, m.t + plotH + 7);
    }
    ctx.restore();
  }

  drawSeries(pts, color, fillAlpha, top, plotH) {
    const { ctx } = this;
    const bottom = top + plotH;
    const first = pts[0];
    const last = pts[pts.length - 1];
    const grad = ctx.createLinearGradient(0, top, 0, bottom);
    grad.addColorStop(0, withAlpha(color, fillAlpha));
    grad.addColorStop(1, withAlpha(color, 0));
    ctx.beginPath();
    smoothPath(ctx, pts);
    ctx.lineTo(last.x, bottom);
    ctx.lineTo(first.x, bottom);
    ctx.closePath();
    ctx.fillStyle = grad;
    ctx.fill();

    ctx.save();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    if (!this.compact) {
      // The glow as a wide faint stroke under the line: a canvas shadow blur
      // over a long path costs tens of milliseconds per pass in software.
      ctx.strokeStyle = withAlpha(color, 0.14);
      ctx.lineWidth = 7;
      this.strokeSmooth(pts);
    }
    ctx.strokeStyle = color;
    ctx.lineWidth = this.compact ? 1.6 : 2;
    this.strokeSmooth(pts);
    ctx.restore();

    if (!this.compact) {
      ctx.fillStyle = withAlpha(color, 0.18);
      ctx.beginPath();
      ctx.arc(last.x, last.y, 7, 0, Math.PI * 2);
      ctx.fill();
      ctx.fillStyle = color;
      ctx.beginPath();
      ctx.arc(last.x, last.y, 3.5, 0, Math.PI * 2);
      ctx.fill();
    }
  }

  /**
   * Strokes the smoothed line a stretch at a time. A dense line (a 15-minute
   * window holds about a point per pixel) crosses each scan line hundreds of
   * times, and the rasteriser's cost grows faster than the crossings; short
   * stretches with round caps look the same and draw several times faster.
   */
  strokeSmooth(pts) {
    const { ctx } = this;
    const last = pts.length - 1;
    const step = this.stretch;
    for (let from = 1; from <= last; from += step) {
      ctx.beginPath();
      smoothPiece(ctx, pts, from, Math.min(last, from + step - 1));
      ctx.stroke();
    }
  }

  drawHover(m, plotW, plotH, from, vis, xOf, yOf, left, span, now) {
    const ptr = this.pointer;
    if (!ptr || ptr.x < m.l || ptr.x > m.l + plotW || vis < 1) {
      if (ptr) hideTip();
      return;
    }
    const { ctx, palette: pal } = this;
    const t = left + ((ptr.x - m.l) / plotW) * span;
    let best = from;
    for (let i = from + 1; i < from + vis; i++) {
      if (Math.abs(this.points[i].t - t) < Math.abs(this.points[best].t - t)) best = i;
    }
    const p = this.points[best];
    const x = Math.round(xOf(p.t)) + 0.5;
    ctx.save();
    ctx.setLineDash([2, 3]);
    ctx.lineWidth = 1;
    ctx.strokeStyle = pal.axis;
    ctx.beginPath();
    ctx.moveTo(x, m.t);
    ctx.lineTo(x, m.t + plotH);
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.lineWidth = 2;
    for (const [v, color] of [[p.u, pal.up], [p.d, pal.down]]) {
      ctx.beginPath();
      ctx.arc(xOf(p.t), yOf(v), 4, 0, Math.PI * 2);
      ctx.fillStyle = pal.surface;
      ctx.fill();
      ctx.strokeStyle = color;
      ctx.stroke();
    }
    ctx.restore();
    const age = Math.round((now - p.t) / 1000);
    const html = tipTitle(age <= 1 ? 'now' : `${age}s ago`)
      + tipRow('Download', escapeHtml(this.fmt(p.d)), { color: 'var(--down)' })
      + tipRow('Upload', escapeHtml(this.fmt(p.u)), { color: 'var(--up)' });
    showTip(html, ptr.cx, ptr.cy);
  }
}
