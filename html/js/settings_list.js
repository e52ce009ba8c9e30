// A page that edits one entry of a channel list at a time (AI1..AI16, DI1..DI2, report CH1..CH16),
// with the dialogs' Copy and Paste of a whole entry, alarm zones included.
import { el } from './ui.js';
import { t } from './i18n.js';

const clone = (value) => JSON.parse(JSON.stringify(value));

export class ChannelList {
  // kinds: [{ key, count, page(form, base) }]; base(kind, n): the entry's path.
  constructor(host, kinds, base) {
    this.host = host;
    this.kinds = kinds;
    this.base = base;
    this.kind = kinds[0].key;
    this.index = 0;
    this.clipboard = new Map();
  }

  select(kind, index) {
    if (!this.kinds.some((k) => k.key === kind)) return;
    this.kind = kind;
    this.index = Number(index) || 0;
  }

  entryPath(n = this.index) {
    return this.base(this.kind, n);
  }

  entry(n) {
    return this.host.form.value(this.entryPath(n));
  }

  label(n) {
    const tag = `${this.kind}${n + 1}`;
    const name = this.entry(n)?.NAME;
    return name && name !== tag ? `${tag} ${name}` : tag;
  }

  copy() {
    this.clipboard.set(this.kind, clone(this.entry(this.index)));
    this.host.say(t('se.copied', { ch: `${this.kind}${this.index + 1}` }));
    this.host.render();
  }

  paste() {
    const copied = this.clipboard.get(this.kind);
    if (!copied) return;
    this.host.form.set(this.entryPath(), clone(copied), true);
    this.host.say(t('se.pasted', { ch: `${this.kind}${this.index + 1}` }));
  }

  render() {
    const kind = this.kinds.find((k) => k.key === this.kind);
    // As in the dialogs, another entry opens only when the recorder accepts the one shown.
    const open = async (key, n) => {
      if (!(await this.host.accepts(this.entryPath()))) return;
      this.select(key, n);
      this.host.render();
    };
    const tabs =
      this.kinds.length > 1
        ? el(
            'div',
            { class: 'seg se-kinds', role: 'group' },
            this.kinds.map((k) => el('button', { type: 'button', class: k.key === this.kind ? 'on' : '', 'data-kind': k.key, onclick: () => open(k.key, 0) }, k.key)),
          )
        : null;
    const list = el(
      'div',
      { class: 'se-list', role: 'listbox', 'aria-label': t('se.channelList') },
      Array.from({ length: kind.count }, (_, n) =>
        el(
          'button',
          { type: 'button', role: 'option', class: n === this.index ? 'on' : '', 'aria-selected': String(n === this.index), 'data-ch': `${this.kind}${n + 1}`, onclick: () => open(this.kind, n) },
          this.label(n),
        ),
      ),
    );
    const tools = el(
      'div',
      { class: 'se-copy' },
      el('button', { type: 'button', class: 'btn', id: `se-copy-${this.kind}`, onclick: () => this.copy() }, t('se.copy')),
      el('button', { type: 'button', class: 'btn', id: `se-paste-${this.kind}`, disabled: !this.clipboard.has(this.kind), onclick: () => this.paste() }, t('se.paste')),
    );
    return el(
      'div',
      { class: 'se-channels' },
      tabs,
      el('div', { class: 'se-list-layout' }, el('div', { class: 'se-list-side' }, list, tools), el('div', { class: 'se-page', 'data-entry': `${this.kind}${this.index + 1}` }, kind.page(this.host.form, this.entryPath()))),
    );
  }
}
