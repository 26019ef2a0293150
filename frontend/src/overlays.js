// Toasts, the confirmation dialog and the update gate: everything that floats
// above the shell.
import { h } from './dom.js';
import { icon } from './icons.js';

const KIND_ICON = { info: 'info', success: 'check', warn: 'alert', danger: 'alert' };
let toastBox = null;

/**
 * @param {string} message shown as text
 * @param {{kind?: 'info'|'success'|'warn'|'danger', title?: string, timeout?: number}} [opts]
 */
export function showToast(message, { kind = 'info', title, timeout = 4200 } = {}) {
  if (!toastBox) {
    toastBox = h('div.toasts', { role: 'status', 'aria-live': 'polite' });
    document.body.append(toastBox);
  }
  const toast = h(
    `div.toast.${KIND_ICON[kind] ? kind : 'info'}`,
    null,
    h('span.toast-ico', { html: icon(KIND_ICON[kind] || 'info', 14) }),
    h('div.toast-text', null, title ? h('b', { text: title }) : null, h('span', { text: String(message ?? '') })),
  );
  toastBox.append(toast);
  requestAnimationFrame(() => toast.classList.add('show'));
  let closed = false;
  const close = () => {
    if (closed) return;
    closed = true;
    toast.classList.remove('show');
    setTimeout(() => toast.remove(), 300);
  };
  toast.addEventListener('click', close);
  setTimeout(close, timeout);
  return toast;
}

/**
 * @param {{title: string, body: string, confirm?: string, danger?: boolean}} o
 * @returns {Promise<boolean>}
 */
export function confirmDialog({ title, body, confirm = 'Confirm', danger = false }) {
  return new Promise((resolve) => {
    const ok = h(`button.btn.${danger ? 'danger' : 'primary'}`, { type: 'button', text: confirm });
    const cancel = h('button.btn.ghost', { type: 'button', text: 'Cancel' });
    const dialog = h(
      'div.modal',
      { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'modal-title' },
      h(`div.modal-icon${danger ? '.danger' : ''}`, { html: icon(danger ? 'alert' : 'info', 20) }),
      h('h2#modal-title', { text: title }),
      h('p', { text: body }),
      h('div.modal-actions', null, cancel, ok),
    );
    const backdrop = h('div.modal-backdrop', null, dialog);
    let done = false;
    const finish = (answer) => {
      if (done) return;
      done = true;
      document.removeEventListener('keydown', onKey, true);
      backdrop.classList.remove('show');
      setTimeout(() => backdrop.remove(), 200);
      resolve(answer);
    };
    // Enter confirms wherever the focus is, so the dialog owns the keyboard
    // while it is open.
    const onKey = (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        finish(false);
      } else if (e.key === 'Enter') {
        e.preventDefault();
        e.stopPropagation();
        finish(true);
      }
    };
    document.addEventListener('keydown', onKey, true);
    backdrop.addEventListener('mousedown', (e) => {
      if (e.target === backdrop) finish(false);
    });
    cancel.addEventListener('click', () => finish(false));
    ok.addEventListener('click', () => finish(true));
    document.body.append(backdrop);
    requestAnimationFrame(() => {
      backdrop.classList.add('show');
      ok.focus();
    });
  });
}

let gateShown = false;

/**
 * Blocks the page for good behind the forced-update dialog.
 * @param {{current?: string, latest?: string, message?: string, url?: string}} st
 * @param {Record<string, Function>} app
 */
export function showUpdateGate(st, app) {
  if (gateShown) return;
  gateShown = true;
  const swallow = (e) => {
    e.preventDefault();
    e.stopImmediatePropagation();
  };
  // On the window, in the capture phase: ahead of every listener the page has,
  // including an open confirmation dialog's.
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, swallow, true);
  const exit = h('button.btn.ghost', { type: 'button', text: 'Exit', onclick: () => app.Quit() });
  const update = st.url
    ? h('button.btn.primary', {
      type: 'button',
      text: 'Update now',
      onclick: async () => {
        try {
          await app.OpenUpdatePage();
        } finally {
          app.Quit();
        }
      },
    })
    : null;
  const dialog = h(
    'div.modal',
    { role: 'alertdialog', 'aria-modal': 'true', 'aria-labelledby': 'gate-title' },
    h('div.modal-icon', { html: icon('info', 20) }),
    h('h2#gate-title', { text: 'Update required' }),
    h('p', {
      text: `Sorvik Bandwidth Meter ${st.latest ?? ''} is out. Version ${st.current ?? ''} can no longer be used — please install the new version.`,
    }),
    st.message ? h('p.modal-note', { text: st.message }) : null,
    h('div.modal-actions', null, exit, update),
  );
  const backdrop = h('div.modal-backdrop.update-gate', null, dialog);
  document.body.append(backdrop);
  requestAnimationFrame(() => {
    backdrop.classList.add('show');
    (update || exit).focus();
  });
}

/** @param {{force?: boolean, latest?: string, current?: string, message?: string}} st */
export function showUpdateToast(st) {
  if (st.force) return;
  showToast(st.message || `You're on ${st.current ?? ''}.`, {
    kind: 'info',
    title: `Sorvik Bandwidth Meter ${st.latest ?? ''} is available`,
    timeout: 12000,
  });
}
