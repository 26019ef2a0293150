// A tiny element builder, so that most markup is built from nodes and texts
// never pass through innerHTML.

/**
 * @param {string} tag "div.card.big#id" style shorthand for classes and id
 * @param {Record<string, any>|null} [attrs] attributes; `html` sets trusted markup, `text` text, `on*` listeners
 * @param {...(Node|string|null|undefined|false)} children
 * @returns {HTMLElement}
 */
export function h(tag, attrs, ...children) {
  const [, name, rest = ''] = /^([a-z0-9-]+)(.*)$/i.exec(tag) || [];
  const el = document.createElement(name || 'div');
  for (const part of rest.match(/[.#][^.#]+/g) || []) {
    if (part[0] === '.') el.classList.add(part.slice(1));
    else el.id = part.slice(1);
  }
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'html') el.innerHTML = v;
    else if (k === 'text') el.textContent = v;
    else if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
    else el.setAttribute(k, v === true ? '' : String(v));
  }
  for (const c of children) {
    if (c === null || c === undefined || c === false) continue;
    el.append(c);
  }
  return el;
}

/** @param {string} id */
export const $ = (id) => document.getElementById(id);

/** Sets an element's text only when it changed, to spare layout work. */
export function setText(el, text) {
  if (el && el.textContent !== text) el.textContent = text;
}

/** Local storage that may be missing or refuse access. */
export const storage = {
  get(key) {
    try {
      return window.localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch {
      /* the value is simply not remembered */
    }
  },
};
