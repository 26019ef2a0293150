// Small shared controls: the segmented button group and the animated number.
import { isShown } from './visibility.js';

function moveThumb(container) {
  const active = container.querySelector(':scope > button.active');
  if (!active || active.offsetWidth === 0) return;
  let thumb = container.querySelector(':scope > .seg-thumb');
  if (!thumb) {
    thumb = document.createElement('span');
    thumb.className = 'seg-thumb';
    container.prepend(thumb);
  }
  thumb.style.width = `${active.offsetWidth}px`;
  thumb.style.transform = `translateX(${active.offsetLeft - 3}px)`;
}

/**
 * @param {HTMLElement} container a `.segmented` holding buttons with data-v
 * @param {(value: string) => void} onChange
 */
export function wireSegmented(container, onChange) {
  container.addEventListener('click', (e) => {
    const btn = /** @type {HTMLElement} */ (e.target).closest('button[data-v]');
    if (!btn || !container.contains(btn) || btn.classList.contains('active')) return;
    for (const b of container.querySelectorAll(':scope > button')) b.classList.toggle('active', b === btn);
    moveThumb(container);
    onChange(btn.dataset.v);
  });
  requestAnimationFrame(() => moveThumb(container));
  new ResizeObserver(() => moveThumb(container)).observe(container);
}

/** Selects without telling the listener. @param {HTMLElement} container @param {unknown} value */
export function setSegment(container, value) {
  const v = String(value);
  for (const b of container.querySelectorAll(':scope > button')) {
    b.classList.toggle('active', /** @type {HTMLElement} */ (b).dataset.v === v);
  }
  moveThumb(container);
}

/** Eases a figure toward each new target; jumps while the window is hidden. */
export class AnimatedNumber {
  /** @param {(value: number) => void} render @param {number} [speed] */
  constructor(render, speed = 0.18) {
    this.render = render;
    this.speed = speed;
    this.value = 0;
    this.target = 0;
    this.started = false;
    this.frame = 0;
    this.step = this.step.bind(this);
  }

  /** @param {number} target */
  set(target) {
    this.target = Number(target) || 0;
    if (!this.started || !isShown()) {
      this.started = true;
      this.value = this.target;
      if (this.frame) cancelAnimationFrame(this.frame);
      this.frame = 0;
      this.render(this.value);
      return;
    }
    if (!this.frame) this.frame = requestAnimationFrame(this.step);
  }

  step() {
    this.frame = 0;
    const d = this.target - this.value;
    if (Math.abs(d) <= Math.abs(this.target) * 0.001 + 0.000001) {
      this.value = this.target;
      this.render(this.value);
      return;
    }
    this.value += d * this.speed;
    this.render(this.value);
    this.frame = requestAnimationFrame(this.step);
  }
}
