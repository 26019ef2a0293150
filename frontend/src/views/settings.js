import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createSettingsView(content) {
  return comingSoonView(content, {
    key: 'settings',
    title: 'Settings',
    subtitle: 'Changes are saved automatically',
    icon: 'settings',
    blurb: 'Theme, accent, units, the data cap and start-up options will be editable here.',
    features: [
      ['sun', 'Appearance', 'Theme, accent and speed units'],
      ['database', 'Data cap', 'Monthly cap and warning level'],
      ['pulse', 'Monitoring', 'Adapter and latency target'],
      ['power', 'Behaviour', 'Sign-in, tray and notifications'],
    ],
  });
}
