// The recorder's browser application: status bar, views and language switch.
import { getJson } from './api.js';
import { t, lang, setLanguage, applyStatic, onLanguageChange, formatTime } from './i18n.js';
import { OverviewView } from './view_overview.js';
import { LiveView } from './view_live.js';
import { RecordView } from './view_record.js';
import { EventsView } from './view_events.js';
import { StoredView } from './view_stored.js';
import { ReportsView } from './view_reports.js';
import { SettingsView } from './view_settings.js';
import { Poller } from './poller.js';
import { restoreDisplay, isDark, setDark, setKiosk } from './display.js';

const STATUS_POLL_MS = 1000;
const DEFAULT_VIEW = 'overview';

class App {
  constructor() {
    this.status = null;
    this.latestTime = null;
    this.config = null;
    this.views = {};
    this.current = null;
  }

  lang() {
    return lang();
  }

  start() {
    restoreDisplay();
    applyStatic(document);
    this.renderLanguageButtons();
    this.renderDisplayButtons();
    document.getElementById('theme-toggle').addEventListener('click', () => {
      setDark(!isDark());
      this.renderDisplayButtons();
      // Charts take their colours from the theme when they are drawn.
      for (const view of Object.values(this.views)) view.onLanguage?.();
    });
    document.getElementById('kiosk-toggle').addEventListener('click', () => setKiosk(true));
    document.getElementById('kiosk-exit').addEventListener('click', () => setKiosk(false));
    for (const button of document.querySelectorAll('[data-lang]')) {
      button.addEventListener('click', () => setLanguage(button.dataset.lang));
    }
    onLanguageChange(() => {
      document.getElementById('toast').hidden = true;
      this.renderLanguageButtons();
      if (this.status) this.setStatus(this.status);
      for (const view of Object.values(this.views)) view.onLanguage?.();
    });
    this.views = {
      overview: new OverviewView(this),
      live: new LiveView(this),
      record: new RecordView(this),
      events: new EventsView(this),
      stored: new StoredView(this),
      reports: new ReportsView(this),
      settings: new SettingsView(this),
    };
    window.addEventListener('hashchange', () => this.route());
    this.route();
    this.views.live.start();
    new Poller(() => this.pollStatus(), STATUS_POLL_MS).start();
  }

  renderLanguageButtons() {
    for (const button of document.querySelectorAll('[data-lang]')) {
      button.classList.toggle('on', button.dataset.lang === lang());
      button.setAttribute('aria-pressed', String(button.dataset.lang === lang()));
    }
  }

  renderDisplayButtons() {
    const theme = document.getElementById('theme-toggle');
    theme.classList.toggle('on', isDark());
    theme.setAttribute('aria-pressed', String(isDark()));
  }

  route() {
    const name = location.hash.replace('#', '') || DEFAULT_VIEW;
    const next = this.views[name] ? name : DEFAULT_VIEW;
    if (next === this.current) return;
    if (this.current) {
      this.views[this.current].hide?.();
      document.getElementById(`view-${this.current}`).hidden = true;
    }
    this.current = next;
    document.getElementById(`view-${next}`).hidden = false;
    for (const a of document.querySelectorAll('#tabs a')) a.classList.toggle('on', a.dataset.view === next);
    this.views[next].show?.();
  }

  async pollStatus() {
    try {
      const status = await getJson('/trend_status.json');
      document.getElementById('offline').hidden = true;
      if (status) this.setStatus(status);
    } catch {
      document.getElementById('offline').hidden = false;
    }
  }

  setStatus(status) {
    this.status = status;
    this.setLatestTime(status.Time.slice(0, 7));
    const link = document.getElementById('st-link');
    const fault = status.Error === 'ON';
    link.dataset.state = fault ? 'error' : 'ok';
    document.getElementById('st-link-value').textContent = fault ? t('status.linkError') : t('status.linkOk');
    const rec = document.getElementById('st-rec');
    rec.dataset.state = status.Rec;
    document.getElementById('st-rec-value').textContent = t(`rec.${status.Rec}`);
    const trig = document.getElementById('st-trig');
    trig.hidden = status.Rec !== 'trig';
    trig.dataset.state = status.Trig;
    document.getElementById('st-trig-value').textContent = t(`trig.${status.Trig}`);
    this.views.record.renderStatus(status);
  }

  setLatestTime(parts) {
    this.latestTime = parts;
    document.getElementById('st-time-value').textContent = formatTime(parts, false);
  }

  setTrendConfig(config) {
    this.config = config;
    this.views.record?.renderConfig(config);
  }
}

const app = new App();
window.__vantrelApp = app;
app.start();
