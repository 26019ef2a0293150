import { comingSoonView } from './coming-soon.js';

/** @param {HTMLElement} content */
export function createAppsView(content) {
  return comingSoonView(content, {
    key: 'apps',
    title: 'Apps',
    subtitle: "Which programs use your data, per network · from Windows' own usage accounting",
    icon: 'apps',
    blurb: 'A breakdown of traffic by program and by network is being built.',
    features: [
      ['apps', 'Top apps', 'The largest users at a glance'],
      ['wifi', 'Networks', 'Filter by the network used'],
      ['search', 'Search', 'Find any program by name or path'],
      ['folder', 'File location', 'Reveal a program on disk'],
    ],
  });
}
