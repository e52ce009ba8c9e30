// Events: the recorder's last 500 events, newest first.
import { getJson, channelLabel } from './api.js';
import { t, timeToDate } from './i18n.js';
import { renderEventRows } from './view_live.js';

const POLL_MS = 2000;

export class EventsView {
  constructor() {
    this.timer = 0;
    this.key = '';
    this.events = [];
  }

  show() {
    this.poll();
  }

  hide() {
    clearTimeout(this.timer);
    this.timer = 0;
  }

  onLanguage() {
    this.key = '';
    this.render();
  }

  async poll() {
    clearTimeout(this.timer);
    try {
      const data = await getJson('/event.json');
      this.events = data?.Event || [];
      this.render();
    } catch {
      // Shown by the status bar; retried below.
    }
    this.timer = setTimeout(() => this.poll(), POLL_MS);
  }

  render() {
    const list = this.events;
    const last = list[list.length - 1];
    const key = `${list.length}:${last ? last.Time.join(',') + last.message : ''}`;
    if (key === this.key) return;
    this.key = key;
    const rows = list
      .map((e) => ({
        x: timeToDate(e.Time).getTime() / 1000,
        time: e.Time,
        label: channelLabel(e.type, e.ch_no),
        name: e.ch_name,
        message: e.message,
        color: e.color,
      }))
      .reverse();
    renderEventRows(document.getElementById('ev-table'), rows);
    document.getElementById('ev-count').textContent = t('ev.count', { n: list.length });
  }
}
