// Overview: every channel of the latest record with value, unit, zone and state.
import { getJson } from './api.js';
import { el, textOn } from './ui.js';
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

export class OverviewView {
  constructor() {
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

  async poll() {
    const data = await getJson('/over_view.json');
    if (data) this.render(data);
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
    setText(refs.name, ch.Name || '');
    setText(refs.comment, ch.Comment || '');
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
