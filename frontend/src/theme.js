// Theme and accent live on the root element; charts redraw on "themechange".

export const ACCENTS = [
  { key: 'aurora', label: 'Aurora' },
  { key: 'ocean', label: 'Ocean' },
  { key: 'ember', label: 'Ember' },
  { key: 'lime', label: 'Lime' },
  { key: 'mono', label: 'Mono' },
];

export const lightQuery = () => window.matchMedia('(prefers-color-scheme: light)');

/** @param {string} theme "dark", "light" or "system" @returns {'dark'|'light'} */
export function resolveTheme(theme) {
  if (theme === 'system') return lightQuery().matches ? 'light' : 'dark';
  return theme === 'light' ? 'light' : 'dark';
}

/** @param {string} theme @param {string} accent */
export function applyTheme(theme, accent) {
  const root = document.documentElement;
  root.setAttribute('data-theme', resolveTheme(theme));
  root.setAttribute('data-accent', accent || 'aurora');
  window.dispatchEvent(new Event('themechange'));
}
