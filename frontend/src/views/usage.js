import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createUsageView(content) {
  return comingSoonView(content, {
    key: 'usage',
    title: 'Usage',
    subtitle: "How much data you've used, by day, hour and month",
    icon: 'usage',
    blurb: 'Daily, hourly and monthly charts, the activity heat map and the daily log will live here.',
    features: [
      ['usage', 'Daily usage', 'Click a day for its hours'],
      ['clock', 'Hourly', 'Any recorded day, hour by hour'],
      ['calendar', 'Monthly', 'The last twelve months'],
      ['download', 'Export', 'Every recorded day as CSV'],
    ],
  });
}
