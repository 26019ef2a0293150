import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createNetworkView(content) {
  return comingSoonView(content, {
    key: 'network',
    title: 'Network',
    subtitle: 'Adapters, addresses and connection quality',
    icon: 'network',
    blurb: 'Your public connection, the latency monitor and one card per adapter will appear here.',
    features: [
      ['globe', 'Public connection', 'Address, provider and location'],
      ['pulse', 'Latency monitor', 'The last two minutes of probes'],
      ['ethernet', 'Adapters', 'State, addresses and live rates'],
      ['layers', 'Counting', 'Track a single adapter'],
    ],
  });
}
