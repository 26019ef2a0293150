// The one floating tooltip that every chart shares.
let tip = null;

/** @param {string} html trusted markup built by the caller @param {number} x @param {number} y */
export function showTip(html, x, y) {
  if (!tip) {
    tip = document.createElement('div');
    tip.className = 'chart-tip';
    tip.setAttribute('role', 'tooltip');
    document.body.append(tip);
  }
  if (tip.innerHTML !== html) tip.innerHTML = html;
  tip.classList.add('show');
  const w = tip.offsetWidth;
  const hgt = tip.offsetHeight;
  let left = x + 14;
  let top = y - hgt - 10;
  if (left + w > window.innerWidth - 8) left = x - w - 14;
  if (top < 8) top = y + 16;
  tip.style.left = `${Math.round(left)}px`;
  tip.style.top = `${Math.round(top)}px`;
}

export function hideTip() {
  if (tip) tip.classList.remove('show');
}

/** @param {string} title already escaped */
export const tipTitle = (title) => `<div class="tip-title">${title}</div>`;

/**
 * @param {string} label already escaped @param {string} value already escaped
 * @param {{color?: string, cls?: string}} [opt]
 */
export function tipRow(label, value, opt = {}) {
  const sw = opt.color ? `<i class="tip-sw" style="background:${opt.color}"></i>` : '';
  return `<div class="tip-row${opt.cls ? ` ${opt.cls}` : ''}">${sw}<span>${label}</span><b>${value}</b></div>`;
}
