// Overview: every channel of the latest record with value, unit, zone and state,
// and above them the channels whose current zone has a name, since when, and
// whether someone has acknowledged it (highlighted until then).
import { getJson, postAlarmAck } from './api.js';
import { t, timeToDate, formatDate } from './i18n.js';
import { el, textOn, clear, toast } from './ui.js';
import { fileTime } from './stored_trend.js';
import { Poller } from './poller.js';

const POLL_MS = 1000;

const GROUPS = [
  { key: 'AI', box: 'ov-ai', kind: 'value' },
  { key: 'OI', box: 'ov-oi', kind: 'value' },
  { key: 'DI', box: 'ov-di', kind: 'state' },
  { key: 'DO', box: 'ov-do', kind: 'state' },
];

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function makeCard(group, index) {
  const refs = {};
  const card = el(
    'div',
    { class: `card ${group.kind}`, 'data-ch': `${group.key}${index + 1}` },
    el(
      'div',
      { class: 'card-head' },
      el('span', { class: 'ch-tag' }, `${group.key}${index + 1}`),
      (refs.name = el('span', { class: 'ch-name' })),
    ),
    (refs.comment = el('div', { class: 'ch-comment' })),
    el(
      'div',
      { class: 'card-value' },
      (refs.badge = el('span', { class: 'badge' })),
      (refs.value = el('span', { class: 'value' })),
      (refs.unit = el('span', { class: 'unit' })),
    ),
  );
  return { card, refs };
}

const ZONE_GROUPS = ['AI', 'OI'];
const UNUSED_KEY = 'vantrel.unusedOi';

function showUnusedWanted() {
  try {
    return localStorage.getItem(UNUSED_KEY) === '1';
  } catch {
    return false;
  }
}

export class OverviewView {
  constructor(app) {
    this.app = app;
    // 'AI1' → { zone, color, since (seconds), seen (true: since is when the page
    // first saw the zone, not a change) } for channels in a named zone.
    this.zones = new Map();
    this.lastEvents = null;
    this.acks = [];
    // 1 for each OI whose function is not None; null until known.
    this.oiUsed = null;
    this.alarmKey = '';
    const unused = document.getElementById('ov-unused');
    unused.checked = showUnusedWanted();
    unused.addEventListener('change', () => {
      try {
        localStorage.setItem(UNUSED_KEY, unused.checked ? '1' : '0');
      } catch {
        // Private browsing may refuse storage; the switch still applies to this page.
      }
      this.showOiCards();
    });
    this.cards = {};
    for (const group of GROUPS) this.cards[group.key] = [];
    this.poller = new Poller(() => this.poll(), POLL_MS);
  }

  show() {
    this.poller.start();
  }

  hide() {
    this.poller.stop();
  }

  onLanguage() {
    this.alarmKey = '';
    if (this.data) this.renderAlarms(this.data);
  }

  async poll() {
    const data = await getJson('/over_view.json');
    if (!data) return;
    // Zones found on the first look began before the page: the channel's last
    // event tells when it last changed.
    if (this.lastEvents === null) this.lastEvents = lastEventTimes(await getJson('/event.json'));
    this.data = data;
    this.acks = (await getJson('/alarm_ack.json'))?.Ack || [];
    this.oiUsed = (await getJson('/oi_use.json'))?.Used || null;
    this.render(data);
    this.showOiCards();
    this.trackZones(data);
    this.renderAlarms(data);
  }

  // Computed inputs without a function are left out unless the switch shows them.
  showOiCards() {
    const used = this.oiUsed;
    const unused = used ? used.filter((u) => !u).length : 0;
    document.getElementById('ov-unused-switch').hidden = unused === 0;
    const showAll = document.getElementById('ov-unused').checked;
    this.cards.OI.forEach(({ card }, i) => {
      card.hidden = !showAll && used !== null && !used[i];
    });
  }

  trackZones(data) {
    const latest = this.app.latestTime;
    const now = latest ? timeToDate(latest).getTime() / 1000 : Date.now() / 1000;
    for (const group of ZONE_GROUPS) {
      (data[group] || []).forEach((ch, i) => {
        const key = `${group}${i + 1}`;
        const known = this.zones.get(key);
        if (!ch.Zone) {
          this.zones.delete(key);
        } else if (!known) {
          const event = this.lastEvents.get(key);
          this.zones.set(key, { zone: ch.Zone, color: ch.Color, since: event ?? now, seen: event === undefined });
        } else if (known.zone !== ch.Zone) {
          this.zones.set(key, { zone: ch.Zone, color: ch.Color, since: now, seen: false });
        }
      });
    }
  }

  ackOf(channel, zone) {
    for (let i = this.acks.length - 1; i >= 0; i--) {
      if (this.acks[i].Channel === channel && sameEpisode(this.acks[i], zone)) return this.acks[i];
    }
    return null;
  }

  async acknowledge(channel, zone) {
    const since = zone.seen ? '' : fileTime(new Date(zone.since * 1000));
    if (!(await postAlarmAck({ channel, zone: zone.zone, since }))) {
      toast(t('ov.ackFailed'), 'error');
      return;
    }
    this.poller.now();
  }

  renderAlarms(data) {
    const rows = [];
    for (const group of ZONE_GROUPS) {
      (data[group] || []).forEach((ch, i) => {
        const key = `${group}${i + 1}`;
        const zone = this.zones.get(key);
        if (zone) rows.push({ key, ch, zone });
      });
    }
    const key = `${this.acks.length}\n${rows.map((r) => `${r.key}|${r.zone.zone}|${r.zone.since}|${r.ch.Real}`).join('\n')}`;
    if (key === this.alarmKey) return;
    this.alarmKey = key;
    document.getElementById('ov-alarms').hidden = rows.length === 0;
    const table = clear(document.getElementById('ov-alarm-table'));
    table.append(
      el('thead', {}, el('tr', {}, el('th', {}, ''), el('th', {}, t('ev.channel')), el('th', {}, t('ev.name')), el('th', {}, t('ov.zone')), el('th', { class: 'num' }, t('pen.value')), el('th', {}, t('ov.since')), el('th', {}, t('ov.ack')))),
    );
    const body = el('tbody');
    for (const { key: ch, ch: channel, zone } of rows) {
      const since = formatDate(new Date(zone.since * 1000));
      const ack = this.ackOf(ch, zone);
      body.append(
        el(
          'tr',
          { 'data-alarm': ch, class: ack ? 'acked' : 'unacked' },
          el('td', {}, el('span', { class: 'swatch', style: `background:${channel.Color}` })),
          el('td', {}, ch),
          el('td', {}, channel.Name || ''),
          el('td', {}, el('span', { class: 'badge zone', style: `background:${channel.Color};color:${textOn(channel.Color)}` }, zone.zone)),
          el('td', { class: 'num' }, `${channel.Real}${channel.Unit ? ` ${channel.Unit}` : ''}`),
          el('td', { class: 'time' }, zone.seen ? `${t('ov.sinceSeen')} ${since}` : since),
          el(
            'td',
            {},
            ack
              ? `✓ ${ack.User} ${ack.Time}`
              : el('button', { type: 'button', class: 'btn ack', onclick: () => this.acknowledge(ch, zone) }, t('ov.acknowledge')),
          ),
        ),
      );
    }
    table.append(body);
  }

  render(data) {
    document.getElementById('ov-waiting').hidden = true;
    for (const group of GROUPS) {
      const channels = data[group.key] || [];
      const cards = this.cards[group.key];
      const box = document.getElementById(group.box);
      while (cards.length < channels.length) {
        const made = makeCard(group, cards.length);
        cards.push(made);
        box.append(made.card);
      }
      channels.forEach((ch, i) => this.fill(group, cards[i], ch));
    }
  }

  fill(group, { card, refs }, ch) {
    // One name per card: the channel tag already says "AI2", and a comment
    // that repeats the name says nothing more.
    const tag = card.dataset.ch;
    setText(refs.name, ch.Name && ch.Name !== tag ? ch.Name : '');
    setText(refs.comment, ch.Comment && ch.Comment !== ch.Name && ch.Comment !== tag ? ch.Comment : '');
    card.style.setProperty('--ch-color', ch.Color);
    if (group.kind === 'value') {
      setText(refs.value, ch.Real);
      setText(refs.unit, ch.Unit || '');
      refs.badge.hidden = !ch.Zone;
      setText(refs.badge, ch.Zone || '');
      refs.badge.style.background = ch.Color;
      refs.badge.style.color = textOn(ch.Color);
    } else {
      setText(refs.value, ch.String || '');
      refs.value.style.background = ch.Color;
      refs.value.style.color = textOn(ch.Color);
      refs.badge.hidden = true;
    }
  }
}

// An acknowledgement holds for the zone episode it names (same start), or, when
// the page does not know the start, for the channel's current zone.
function sameEpisode(ack, zone) {
  return ack.Zone === zone.zone && (zone.seen || ack.Since === fileTime(new Date(zone.since * 1000)));
}

// The time of each AI and OI channel's newest event ('AI1' → seconds).
function lastEventTimes(answer) {
  const times = new Map();
  for (const e of answer?.Event || []) {
    if (ZONE_GROUPS.includes(e.type)) times.set(`${e.type}${e.ch_no + 1}`, timeToDate(e.Time).getTime() / 1000);
  }
  return times;
}
