// The page's idea of whether the window can be seen. Animated numbers and live
// charts read it to stop work while the window sits in the tray.

let shown = typeof document === 'undefined' ? true : !document.hidden;

export const isShown = () => shown;

/** @param {boolean} visible what the back end or a close button says */
export function setShown(visible) {
  const next = Boolean(visible) && !document.hidden;
  if (next === shown) return;
  shown = next;
  document.documentElement.classList.toggle('is-hidden', !shown);
}
