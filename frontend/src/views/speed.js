import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createSpeedView(content) {
  return comingSoonView(content, {
    key: 'speed',
    title: 'Speed test',
    subtitle: "Measure your connection's latency, download and upload capacity",
    icon: 'speed',
    blurb: 'The on-demand speed test with its dial, verdict and history is on its way.',
    features: [
      ['pulse', 'Ping', 'Median handshake time'],
      ['zap', 'Jitter', 'How steady the latency is'],
      ['down', 'Download', 'Sustained receive speed'],
      ['up', 'Upload', 'Sustained send speed'],
    ],
  });
}
