// Browses a folder tree of the recorder (TREND or RPT_JSON) with s1=…s5=.
import { getJson, folderQuery, joinQuery } from './api.js';
import { t } from './i18n.js';
import { el, clear } from './ui.js';

const MAX_LEVELS = 5;

export class FolderBrowser {
  // options: { endpoint, rootKey, accept(name), describe(name) → text, onOpen(levels, name) }
  constructor(crumbs, listing, options) {
    this.crumbs = crumbs;
    this.listing = listing;
    this.options = options;
    this.levels = [];
    this.selected = null;
  }

  async open(levels) {
    this.levels = levels.slice(0, MAX_LEVELS);
    let data = null;
    try {
      data = await getJson(`${this.options.endpoint}${joinQuery(folderQuery(this.levels))}`);
    } catch {
      data = null;
    }
    this.render(data || { dir: [], file: [] });
  }

  refresh() {
    return this.open(this.levels);
  }

  // The first showing lists the top folder; later ones list the current folder again.
  show() {
    if (this.opened) return this.refresh();
    this.opened = true;
    return this.open([]);
  }

  // One file of a listed folder, parsed; null when it cannot be read.
  async fetchFile(endpoint, levels, name) {
    try {
      return await getJson(`${endpoint}${joinQuery(folderQuery(levels), `file=${encodeURIComponent(name)}`)}`);
    } catch {
      return null;
    }
  }

  render(data) {
    clear(this.crumbs);
    const path = [t(this.options.rootKey), ...this.levels];
    path.forEach((name, i) => {
      if (i > 0) this.crumbs.append(el('span', { class: 'sep' }, '›'));
      const last = i === path.length - 1;
      this.crumbs.append(
        el('button', { type: 'button', class: last ? 'crumb current' : 'crumb', onclick: () => this.open(this.levels.slice(0, i)) }, name),
      );
    });
    clear(this.listing);
    const dirs = [...(data.dir || [])].sort().reverse();
    const files = (data.file || []).filter((name) => this.options.accept(name)).sort().reverse();
    if (dirs.length === 0 && files.length === 0) {
      this.listing.append(el('p', { class: 'muted' }, t('st.empty')));
      return;
    }
    if (dirs.length > 0 && this.levels.length < MAX_LEVELS) {
      this.listing.append(
        el(
          'div',
          { class: 'tiles' },
          dirs.map((name) => el('button', { type: 'button', class: 'tile folder', onclick: () => this.open([...this.levels, name]) }, name)),
        ),
      );
    }
    if (files.length > 0) {
      this.listing.append(
        el(
          'div',
          { class: 'files' },
          files.map((name) =>
            el(
              'button',
              {
                type: 'button',
                class: name === this.selected ? 'file selected' : 'file',
                'data-file': name,
                onclick: () => {
                  this.selected = name;
                  for (const b of this.listing.querySelectorAll('.file')) b.classList.toggle('selected', b.dataset.file === name);
                  this.options.onOpen(this.levels, name);
                },
              },
              el('span', { class: 'file-title' }, this.options.describe(name)),
              el('span', { class: 'file-name' }, name),
            ),
          ),
        ),
      );
    }
  }
}
