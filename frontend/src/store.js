// The page's copy of the settings, shared by every view, and the last sample.
import { setUnits } from './format.js';
import { applyTheme } from './theme.js';
import { showToast } from './overlays.js';
import { errorText } from './bridge.js';

export const settingsStore = {
  /** @type {Record<string, any>} */
  settings: {},
  /** @type {Record<string, any>|null} */
  sample: null,
  /** @type {Set<(s: Record<string, any>) => void>} */
  listeners: new Set(),
  /** @type {Record<string, Function>|null} */
  app: null,
};

/** @param {Record<string, Function>} app the back end's operations */
export function bindStore(app) {
  settingsStore.app = app;
}

function applyLook(s) {
  setUnits(s.units);
  applyTheme(s.theme, s.accent);
}

export async function loadSettings() {
  const s = await settingsStore.app.GetSettings();
  settingsStore.settings = s || {};
  applyLook(settingsStore.settings);
  return settingsStore.settings;
}

/**
 * Merges the patch at once and saves the whole record. A failed save keeps
 * the new values, except the two sign-in switches: the back end could not
 * change the sign-in entry, so the page must not pretend it did.
 * @param {Record<string, any>} patch
 * @param {{quiet?: boolean}} [opts]
 */
export async function patchSettings(patch, { quiet = false } = {}) {
  const before = settingsStore.settings;
  const next = { ...before, ...patch };
  settingsStore.settings = next;
  applyLook(next);
  try {
    await settingsStore.app.SaveSettings(next);
    if (!quiet) showToast('Settings saved', { kind: 'success', timeout: 1800 });
  } catch (err) {
    showToast(errorText(err), { kind: 'danger', title: "Couldn't save" });
    if ('launchAtStartup' in patch) {
      settingsStore.settings = {
        ...settingsStore.settings,
        launchAtStartup: before.launchAtStartup,
        startMinimized: before.startMinimized,
      };
    }
  }
  for (const fn of [...settingsStore.listeners]) fn(settingsStore.settings);
  return settingsStore.settings;
}

/** @param {(s: Record<string, any>) => void} fn @returns {() => void} */
export function onSettings(fn) {
  settingsStore.listeners.add(fn);
  return () => settingsStore.listeners.delete(fn);
}
