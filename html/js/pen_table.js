// The pen list beside a chart: show/hide, colour, name, value and range, under
// the time the values belong to; a click on a row puts that pen's scale on the
// value axis.
import { t, formatNumber } from './i18n.js';
import { el, clear } from './ui.js';

export class PenTable {
  constructor(table, { onToggle, onSelect }) {
    this.table = table;
    this.onToggle = onToggle;
    this.onSelect = onSelect;
    this.rows = [];
    this.timeLabel = el('span');
    this.time = el('b');
  }

  // pens: [{ label, comment, color, lower, upper, places, unit, visible, step }]
  render(pens, selected) {
    clear(this.table);
    this.timeLabel = el('span', { class: 'muted' });
    this.time = el('b', { class: 'values-time' }, '--');
    this.table.append(
      el('caption', {}, this.timeLabel, ' ', this.time),
      el(
        'thead',
        {},
        el('tr', {}, el('th', {}, t('pen.show')), el('th', {}, ''), el('th', {}, t('live.pens')), el('th', { class: 'num' }, t('pen.value')), el('th', { class: 'num' }, t('pen.range'))),
      ),
    );
    const body = el('tbody');
    this.rows = pens.map((pen, i) => {
      const value = el('td', { class: 'num value' }, '--');
      const swatch = el('span', { class: 'swatch', style: `background:${pen.color}` });
      const check = el('input', { type: 'checkbox', checked: pen.visible, 'aria-label': pen.label });
      check.addEventListener('click', (e) => e.stopPropagation());
      check.addEventListener('change', () => this.onToggle(i, check.checked));
      const range = pen.step ? '' : `${formatNumber(pen.lower, pen.places)} – ${formatNumber(pen.upper, pen.places)}`;
      const row = el(
        'tr',
        { class: i === selected ? 'selected' : '', onclick: () => this.onSelect(i), 'data-pen': i },
        el('td', {}, check),
        el('td', {}, swatch),
        el('td', { class: 'pen-label', title: pen.comment || '' }, el('span', { style: `color:${pen.color}` }, '━ '), pen.label),
        value,
        el('td', { class: 'num muted range' }, range),
      );
      body.append(row);
      return { row, value, swatch };
    });
    this.table.append(body);
  }

  // label: what the time is ("Cursor", "Latest"); text: the formatted time.
  setTime(label, text) {
    if (this.timeLabel.textContent !== label) this.timeLabel.textContent = label;
    if (this.time.textContent !== text) this.time.textContent = text;
  }

  select(index) {
    this.rows.forEach((r, i) => r.row.classList.toggle('selected', i === index));
  }

  setValue(index, text, barColor) {
    const row = this.rows[index];
    if (!row) return;
    if (row.value.textContent !== text) row.value.textContent = text;
    if (barColor && row.swatch.dataset.color !== barColor) {
      row.swatch.dataset.color = barColor;
      row.swatch.style.background = barColor;
    }
  }
}

// Text of a pen value: DI/DO as their state texts, others with their places.
export function penValueText(pen, value) {
  if (!Number.isFinite(value)) return '--';
  if (pen.step) return (value >= 0.5 ? pen.on : pen.off) || String(Math.trunc(value));
  return `${formatNumber(value, pen.places)}${pen.unit ? ` ${pen.unit}` : ''}`;
}
