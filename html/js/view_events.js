// Events: the recorder's last 500 events, newest first.
import { getJson, channelLabel } from './api.js';
import { t, timeToDate } from './i18n.js';
import { renderEventRows } from './view_live.js';
import { Poller } from './poller.js';

const POLL_MS = 2000;

export class EventsView {
  constructor() {
    this.poller = new Poller(() => this.poll(), POLL_MS);
    this.key = '';
    this.events = [];
  }

  show() {
    this.poller.start();
  }

  hide() {
    this.poller.stop();
  }

  onLanguage() {
    this.key = '';
    this.render();
  }

  async poll() {
    const data = await getJson('/event.json');
    this.events = data?.Event || [];
    this.render();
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
