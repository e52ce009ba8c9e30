// Small DOM helpers shared by the views.
import { t, formatDate } from './i18n.js';
import { utf8Length } from './api.js';

export const COMMENT_MAX_BYTES = 96;

export function el(tag, attrs = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs)) {
    if (value == null || value === false) continue;
    if (key === 'class') node.className = value;
    else if (key === 'style') node.style.cssText = value;
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else if (key in node && typeof value !== 'string') node[key] = value;
    else node.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children.flat()) {
    if (child == null || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

// Black or white text, whichever contrasts more with the background (WCAG
// relative luminance); one of the two always reaches 4.5:1.
export function textOn(hex) {
  const n = Number.parseInt(String(hex).replace('#', ''), 16) || 0;
  const channel = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel((n >> 16) & 255) + 0.7152 * channel((n >> 8) & 255) + 0.0722 * channel(n & 255);
  const onBlack = (luminance + 0.05) / 0.05;
  const onWhite = 1.05 / (luminance + 0.05);
  return onBlack >= onWhite ? '#111' : '#fff';
}

let toastTimer = 0;
export function toast(text, kind = 'info') {
  const box = document.getElementById('toast');
  box.textContent = text;
  box.className = `toast ${kind}`;
  box.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    box.hidden = true;
  }, 3000);
}

// Asks for a comment text and colour; `send` does the request and answers success.
export function askComment(when, send) {
  const dialog = document.getElementById('comment-dialog');
  const form = document.getElementById('comment-form');
  const text = document.getElementById('comment-text');
  const color = document.getElementById('comment-color');
  const error = document.getElementById('comment-error');
  document.getElementById('comment-at').textContent = formatDate(when, true);
  text.value = '';
  error.textContent = '';
  const close = () => {
    form.onsubmit = null;
    dialog.close();
  };
  document.getElementById('comment-cancel').onclick = close;
  form.onsubmit = async (event) => {
    event.preventDefault();
    const value = text.value.trim();
    if (value.length === 0) return;
    if (utf8Length(value) > COMMENT_MAX_BYTES) {
      error.textContent = t('comment.tooLong');
      return;
    }
    const ok = await send(value, color.value);
    if (!ok) {
      error.textContent = t('comment.failed');
      return;
    }
    close();
    toast(t('comment.added'));
  };
  dialog.showModal();
  text.focus();
}

// Asks before an action that cannot be taken back; answers true only for an
// explicit OK. Cancel, Escape and closing the dialog all answer false, and the
// safe choice has the focus so that Enter does not confirm by accident.
export function confirmAction({ title, text, ok, cancel }) {
  const dialog = document.getElementById('confirm-dialog');
  const okButton = document.getElementById('confirm-ok');
  const cancelButton = document.getElementById('confirm-cancel');
  document.getElementById('confirm-title').textContent = title;
  document.getElementById('confirm-text').textContent = text;
  okButton.textContent = ok;
  cancelButton.textContent = cancel;
  return new Promise((resolve) => {
    okButton.onclick = () => dialog.close('ok');
    cancelButton.onclick = () => dialog.close('cancel');
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'ok'), { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    cancelButton.focus();
  });
}

export function clear(node) {
  node.replaceChildren();
  return node;
}
