// How the page is shown, kept in the browser: the light or dark theme, and the
// kiosk mode (the current view over the whole screen, without the frame).
const THEME_KEY = 'vantrel.theme';
const KIOSK_KEY = 'vantrel.kiosk';

function load(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function save(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Private browsing may refuse storage; the choice still applies to this page.
  }
}

export function isDark() {
  return document.documentElement.dataset.theme === 'dark';
}

export function setDark(dark) {
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  save(THEME_KEY, dark ? 'dark' : 'light');
}

export function setKiosk(kiosk) {
  document.body.classList.toggle('kiosk', kiosk);
  document.getElementById('kiosk-exit').hidden = !kiosk;
  save(KIOSK_KEY, kiosk ? '1' : '0');
}

// Applies the remembered choices; a first visit follows the system's theme.
export function restoreDisplay() {
  const theme = load(THEME_KEY);
  setDark(theme ? theme === 'dark' : window.matchMedia?.('(prefers-color-scheme: dark)').matches === true);
  setKiosk(load(KIOSK_KEY) === '1');
}

// A colour of the current theme (a CSS custom property of the root).
export function themeColor(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}
