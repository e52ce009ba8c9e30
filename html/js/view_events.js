// Events: the recorder's last 500 events and the comments of the live trend,
// newest first, filtered by kind and by text.
import { getJson, channelLabel } from './api.js';
import { t, timeToDate } from './i18n.js';
import { renderEventRows } from './view_live.js';
import { Poller } from './poller.js';

const POLL_MS = 2000;

export class EventsView {
  constructor(app) {
    this.app = app;
    this.poller = new Poller(() => this.poll(), POLL_MS);
    this.key = '';
    this.events = [];
    this.kind = 'all';
    for (const button of document.querySelectorAll('#ev-kinds [data-kind]')) {
      button.onclick = () => {
        this.kind = button.dataset.kind;
        for (const b of document.querySelectorAll('#ev-kinds [data-kind]')) b.classList.toggle('on', b === button);
        this.render();
      };
    }
    document.getElementById('ev-filter').oninput = () => this.render();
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

  rows() {
    const events = this.events.map((e) => ({
      kind: 'event',
      x: timeToDate(e.Time).getTime() / 1000,
      time: e.Time,
      label: channelLabel(e.type, e.ch_no),
      name: e.ch_name,
      message: e.message,
      color: e.color,
    }));
    const comments = this.app.views.live.comments.map((c) => ({ kind: 'comment', x: c.x, label: t('ev.comment'), name: '', message: c.message, color: c.color }));
    return [...events, ...comments].sort((a, b) => b.x - a.x);
  }

  render() {
    const filter = document.getElementById('ev-filter').value.trim().toLowerCase();
    const comments = this.app.views.live.comments;
    const last = this.events[this.events.length - 1];
    const key = `${this.kind}|${filter}|${this.events.length}:${last ? last.Time.join(',') + last.message : ''}|${comments.length}:${comments[comments.length - 1]?.x}`;
    if (key === this.key) return;
    this.key = key;
    const rows = this.rows().filter(
      (r) => (this.kind === 'all' || r.kind === this.kind) && (!filter || `${r.label} ${r.name} ${r.message}`.toLowerCase().includes(filter)),
    );
    renderEventRows(document.getElementById('ev-table'), rows);
    document.getElementById('ev-count').textContent = t('ev.count', { n: rows.length });
  }
}
