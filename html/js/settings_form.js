// Controls of the settings area. Each control edits one field of the working copy, found by
// its path of keys and list indexes; data-path names it so that the recorder's answer can point
// at it. Types, ranges and choice names come from the schema's hints.
import { el } from './ui.js';
import { pathText } from './settings_hints.js';

const MASK_BITS = 16;

export function readPath(root, path) {
  return path.reduce((node, key) => (node == null ? undefined : node[key]), root);
}

export function writePath(root, path, value) {
  const parent = readPath(root, path.slice(0, -1));
  if (parent != null) parent[path[path.length - 1]] = value;
}

const toHex = (n) => `#${(Number(n) >>> 0).toString(16).padStart(6, '0').slice(-6)}`;

// A number as typed: the number when the text is one, otherwise the text itself, which the
// recorder refuses with the field's own message.
function typedNumber(text) {
  const trimmed = text.trim();
  const n = Number(trimmed);
  return trimmed !== '' && Number.isFinite(n) ? n : trimmed;
}

export class SettingsForm {
  // host: { work, hints, edited(path, redraw) }
  constructor(host) {
    this.host = host;
  }

  get hints() {
    return this.host.hints;
  }

  value(path) {
    return readPath(this.host.work, path);
  }

  set(path, value, redraw = false) {
    writePath(this.host.work, path, value);
    this.host.edited(path, redraw);
  }

  // A labelled control. kind: 'number' | 'text' | 'password' | 'select' | 'check' | 'color'
  // (default: from the hints and the value); choices: [{ value, text }] for a select whose
  // items are not the field's enum names; redraw: the page depends on this field; onchange: runs
  // with a newly chosen item before it is stored.
  field(path, { label, kind, choices, disabled = false, redraw = false, placeholder, onchange } = {}) {
    const control = this.control(path, { kind, choices, disabled, redraw, placeholder, onchange });
    // Only a typed number can leave its range; lists and colours cannot.
    const range = control.type === 'number' ? this.hints.rangeLabel(path) : '';
    return el(
      'label',
      { class: `se-field${kind === 'check' ? ' se-check' : ''}`, 'data-path': pathText(path) },
      el('span', { class: 'se-label' }, label ?? this.hints.label(path)),
      control,
      range ? el('span', { class: 'se-range' }, range) : null,
    );
  }

  control(path, { kind, choices, disabled, redraw, placeholder, onchange }) {
    const value = this.value(path);
    const items = choices?.length ? choices : this.hints.choices(path);
    const type = kind ?? (items ? 'select' : this.hints.isNumber(path) || typeof value === 'number' ? 'number' : 'text');
    if (type === 'select') return this.select(path, items ?? [], { disabled, redraw, onchange });
    if (type === 'check') {
      return el('input', { type: 'checkbox', checked: Number(value) !== 0, disabled, onchange: (e) => this.set(path, e.target.checked ? 1 : 0, redraw) });
    }
    if (type === 'color') {
      return el('input', { type: 'color', value: toHex(value), disabled, oninput: (e) => this.set(path, Number.parseInt(e.target.value.slice(1), 16)) });
    }
    if (type === 'number') {
      const hint = this.hints.of(path);
      return el('input', {
        type: 'number',
        class: 'se-number',
        value: String(value ?? ''),
        min: hint.min == null ? null : String(hint.min),
        max: hint.max == null ? null : String(hint.max),
        step: hint.type === 'int' ? '1' : 'any',
        disabled,
        oninput: (e) => this.set(path, typedNumber(e.target.value)),
      });
    }
    return el('input', {
      type: type === 'password' ? 'password' : 'text',
      value: String(value ?? ''),
      autocomplete: type === 'password' ? 'new-password' : 'off',
      placeholder,
      disabled,
      oninput: (e) => this.set(path, e.target.value),
    });
  }

  select(path, items, { disabled, redraw, onchange }) {
    const current = Number(this.value(path));
    const chosen = (e) => {
      const value = Number(e.target.value);
      onchange?.(value);
      this.set(path, value, redraw);
    };
    const select = el('select', { disabled, onchange: chosen });
    for (const item of items) select.append(el('option', { value: String(item.value), selected: item.value === current }, item.text));
    // A stored value outside the list shows the first item, as the dialogs do.
    if (!items.some((item) => item.value === current) && items.length > 0) select.selectedIndex = 0;
    return select;
  }

  // Sixteen boxes for a bit mask; box n is bit n-1 (DO n or OI n).
  mask(path, prefix, { label, disabled = false } = {}) {
    const bits = Number(this.value(path)) >>> 0;
    const boxes = Array.from({ length: MASK_BITS }, (_, bit) =>
      el(
        'label',
        { class: 'se-bit' },
        el('input', {
          type: 'checkbox',
          checked: (bits & (1 << bit)) !== 0,
          disabled,
          onchange: (e) => {
            const now = Number(this.value(path)) >>> 0;
            this.set(path, (e.target.checked ? now | (1 << bit) : now & ~(1 << bit)) >>> 0);
          },
        }),
        `${prefix}${bit + 1}`,
      ),
    );
    return el('fieldset', { class: 'se-mask', 'data-path': pathText(path) }, el('legend', {}, label ?? this.hints.label(path)), boxes);
  }

  row(...children) {
    return el('div', { class: 'se-row' }, ...children);
  }

  group(title, ...children) {
    return el('fieldset', { class: 'se-group' }, title ? el('legend', {}, title) : null, ...children);
  }
}
