import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createOverviewView(content) {
  return comingSoonView(content, {
    key: 'overview',
    title: 'Overview',
    subtitle: 'Live speeds, latency and today at a glance',
    icon: 'overview',
    blurb: 'The live dashboard — gauges, latency and the throughput chart — is on its way. The title bar and the sidebar already follow every sample.',
    features: [
      ['calendar', 'Today', 'Traffic so far, against yesterday'],
      ['trend', 'Last 7 days', 'Daily totals and average'],
      ['database', 'Billing cycle', 'Progress toward your cap'],
      ['clock', 'Session', 'Since the meter started'],
    ],
  });
}
