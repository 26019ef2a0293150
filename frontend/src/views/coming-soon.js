// A tidy stand-in for a view that is not built yet: its real head, and a card
// that says what will be here.
import { h } from '../dom.js';
import { icon } from '../icons.js';

/**
 * @param {HTMLElement} content
 * @param {{key: string, title: string, subtitle: string, icon: string,
 *   blurb: string, features: [string, string, string][]}} o features: [icon, title, line]
 */
export function comingSoonView(content, o) {
  const el = h(
    `section.view#view-${o.key}`,
    { 'aria-labelledby': `${o.key}-title` },
    h('header.page-head', null, h('div', null, h(`h1.page-title#${o.key}-title`, { text: o.title }), h('p.page-sub', { text: o.subtitle }))),
    h(
      'div.card.soon',
      null,
      h('div.soon-plate', { html: icon(o.icon, 26) }),
      h('div.soon-text', null, h('h2.soon-title', { text: 'Coming soon' }), h('p', { text: o.blurb })),
    ),
    h(
      'div.tiles.soon-tiles',
      null,
      ...o.features.map(([ic, title, line]) => h(
        'div.card.tile.soon-tile',
        null,
        h('div.tile-head', null, h('span.icon-plate', { html: icon(ic, 16) }), h('span.tile-cap', { text: title })),
        h('p.tile-line', { text: line }),
        h('div.skeleton'),
      )),
    ),
  );
  content.append(el);
  return { el, show() {}, hide() {} };
}
