// Entry point: find the back end, then build the page around it.
import { connectBridge } from './bridge.js';
import { startShell } from './shell.js';
import { showToast, confirmDialog } from './overlays.js';
import { settingsStore, patchSettings } from './store.js';

const bridge = await connectBridge();
const shell = startShell(bridge);

if (bridge.mode === 'preview') {
  // Handles for design work in the browser console (and for the page's own
  // browser tests): play the back end's events and poke the page.
  Object.assign(window, {
    sorvikPreview: {
      emit: bridge.preview.emit,
      app: bridge.app,
      page: { showToast, confirmDialog, patchSettings, settingsStore, showView: shell.showView },
    },
  });
}
