// 270° gauge arc: a track and a gradient fill whose dash follows a fraction.

const R = 52;
const C = 2 * Math.PI * R;
const ARC = C * 0.75;

/**
 * @param {string} gradId id for the fill's gradient
 * @param {'down'|'up'} kind which series colours to use
 * @returns {{el: SVGSVGElement, set: (fraction: number) => void}}
 */
export function gaugeArc(gradId, kind) {
  const wrap = document.createElement('div');
  wrap.innerHTML = `<svg class="gauge ${kind}" viewBox="0 0 128 128" aria-hidden="true">
<defs><linearGradient id="${gradId}" x1="0" y1="1" x2="1" y2="0">
<stop offset="0" style="stop-color:var(--${kind}-2)"/><stop offset="1" style="stop-color:var(--${kind})"/>
</linearGradient></defs>
<circle class="g-track" cx="64" cy="64" r="${R}" fill="none" stroke-width="10" stroke-linecap="round"
 stroke-dasharray="${ARC} ${C}" transform="rotate(135 64 64)"/>
<circle class="g-fill" cx="64" cy="64" r="${R}" fill="none" stroke="url(#${gradId})" stroke-width="10"
 stroke-linecap="round" stroke-dasharray="0 ${C}" transform="rotate(135 64 64)"/></svg>`;
  const el = /** @type {SVGSVGElement} */ (wrap.firstElementChild);
  const fill = el.querySelector('.g-fill');
  return {
    el,
    set(fraction) {
      const f = Math.min(1, Math.max(0, Number(fraction) || 0));
      fill.setAttribute('stroke-dasharray', `${f * ARC} ${C}`);
      // A zero dash still paints a round cap; keep the empty gauge clean.
      fill.style.opacity = f > 0 ? '' : '0';
    },
  };
}
