// Canvas chart base: device-pixel-ratio sizing, a size observer and the
// colours read from the style sheet's custom properties.

/** Reads the chart colours from the root's computed style. */
export function chartPalette() {
  const cs = getComputedStyle(document.documentElement);
  const v = (name) => cs.getPropertyValue(name).trim();
  return {
    down: v('--down'),
    up: v('--up'),
    grid: v('--chart-grid'),
    axis: v('--text-3'),
    text: v('--text'),
    surface: v('--surface'),
    font: v('--font') || 'Inter, sans-serif',
  };
}

export class CanvasChart {
  /** @param {HTMLCanvasElement} canvas */
  constructor(canvas) {
    this.canvas = canvas;
    this.ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    this.width = 0;
    this.height = 0;
    this.dpr = 1;
    this.palette = chartPalette();
    this.onTheme = () => {
      this.palette = chartPalette();
      this.draw();
    };
    window.addEventListener('themechange', this.onTheme);
    this.observer = new ResizeObserver(() => {
      this.resize();
      this.draw();
    });
    this.observer.observe(canvas);
  }

  resize() {
    const r = this.canvas.getBoundingClientRect();
    this.width = r.width;
    this.height = r.height;
    this.dpr = window.devicePixelRatio || 1;
    this.canvas.width = Math.max(1, Math.round(r.width * this.dpr));
    this.canvas.height = Math.max(1, Math.round(r.height * this.dpr));
    this.ctx.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
  }

  /** Whether there is anything to draw on. */
  get drawable() {
    return this.width > 0 && this.height > 0;
  }

  clear() {
    this.ctx.clearRect(0, 0, this.width, this.height);
  }

  draw() {}

  destroy() {
    this.observer.disconnect();
    window.removeEventListener('themechange', this.onTheme);
  }
}

/** Grid line y for value i of 4, on a whole pixel plus half for a crisp 1 px line. */
export const gridY = (y) => Math.round(y) + 0.5;

/**
 * The five-line value grid that the live and bar charts share.
 * @param {CanvasRenderingContext2D} ctx
 * @param {object} o
 * @param {number} o.left @param {number} o.right x where lines end
 * @param {number} o.top @param {number} o.plotH
 * @param {number} o.top4 the value that the top line stands for (the target top)
 * @param {number} o.max the value at the plot's top
 * @param {(v: number) => string} o.fmt
 * @param {ReturnType<typeof chartPalette>} o.pal
 */
export function drawValueGrid(ctx, o) {
  ctx.save();
  ctx.lineWidth = 1;
  ctx.strokeStyle = o.pal.grid;
  ctx.fillStyle = o.pal.axis;
  ctx.font = `500 10.5px ${o.pal.font}`;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  for (let i = 0; i <= 4; i++) {
    const value = (o.top4 / 4) * i;
    const y = gridY(o.top + o.plotH - (value / o.max) * o.plotH);
    if (y < o.top - 1) continue;
    ctx.setLineDash(i === 0 ? [] : [3, 4]);
    ctx.beginPath();
    ctx.moveTo(o.left, y);
    ctx.lineTo(o.right, y);
    ctx.stroke();
    if (i >= 1) ctx.fillText(o.fmt(value), o.left - 8, y);
  }
  ctx.restore();
}
