// Injected by the desktop shell at document start, before the page's own script: gives the page
// `window.sorvik = { ops, runtime }`. Calls travel as {id, method, args} through the "sorvikCall"
// message handler; the shell answers by calling settle() with plain arguments. Events arrive
// through dispatch(). Window requests go through "sorvikWindow".
(() => {
  'use strict';
  const OPERATIONS = __SORVIK_OPERATIONS__;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;
  const post = (channel, message) => window.webkit.messageHandlers[channel].postMessage(message);

  const call = (method, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      try {
        post('sorvikCall', { id, method, args });
      } catch (err) {
        pending.delete(id);
        reject(err);
      }
    });

  const ops = {};
  for (const name of OPERATIONS) ops[name] = (...args) => call(name, args);

  const runtime = {
    on(name, fn) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(fn);
      return () => listeners.get(name)?.delete(fn);
    },
    minimise: () => post('sorvikWindow', { op: 'minimise' }),
    toggleMaximise: () => post('sorvikWindow', { op: 'toggleMaximise' }),
    hide: () => post('sorvikWindow', { op: 'hide' }),
    startDrag: () => post('sorvikWindow', { op: 'startDrag' }),
    startResize: (edge) => post('sorvikWindow', { op: 'startResize', edge: String(edge) }),
  };

  const host = {
    settle(id, ok, body) {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (!ok) {
        p.reject(new Error(body));
        return;
      }
      let value;
      try {
        value = body === '' ? undefined : JSON.parse(body);
      } catch (err) {
        p.reject(err);
        return;
      }
      p.resolve(value);
    },
    dispatch(name, payload) {
      const fns = listeners.get(name);
      if (!fns || fns.size === 0) return;
      let value;
      try {
        value = JSON.parse(payload);
      } catch {
        return;
      }
      for (const fn of [...fns]) {
        try {
          fn(value);
        } catch (err) {
          console.error(err);
        }
      }
    },
  };

  Object.defineProperty(window, '__sorvikHost', { value: Object.freeze(host) });
  Object.defineProperty(window, 'sorvik', {
    value: Object.freeze({ ops: Object.freeze(ops), runtime: Object.freeze(runtime) }),
  });
})();
