// The settings area: every section of the tray's Settings dialogs, edited in a working copy and
// applied in one request. The recorder checks everything; its first refusal is shown beside the
// field it names, in the dialogs' own words.
import { el, clear } from './ui.js';
import { t } from './i18n.js';
import './settings_texts.js';
import { loadSettings, checkSettings, applySettings, postJson } from './settings_api.js';
import { SettingsHints, pathText } from './settings_hints.js';
import { SettingsForm } from './settings_form.js';
import { CHANNEL_KINDS, channelBase } from './settings_channels.js';
import { connectionSection, trendSection, reportPagesSection, reportChannelPage, httpSection, languageSection } from './settings_pages.js';
import { ChannelList } from './settings_list.js';
import { DeviceSection } from './settings_device.js';
import { findField } from './settings_paths.js';

const SECTIONS = ['connection', 'channels', 'trend', 'report', 'http', 'language', 'device'];
const REPORT_CHANNELS = [{ key: 'CH', count: 16, page: reportChannelPage }];

// The section that edits a field, by its first key.
const SECTION_OF = {
  CFG_TYPE: 'connection',
  CFG_COM: 'connection',
  CFG_LAN: 'connection',
  CFG_AI: 'channels',
  CFG_DI: 'channels',
  CFG_OI: 'channels',
  CFG_DO: 'channels',
  CFG_REC: 'trend',
  CFG_PEN: 'trend',
  CFG_REP: 'report',
  CFG_WEB: 'http',
};

const clone = (value) => JSON.parse(JSON.stringify(value));

export class SettingsView {
  constructor(app) {
    this.app = app;
    this.section = SECTIONS[0];
    this.loaded = null;
    this.work = null;
    this.check = '';
    this.recorderLanguage = 'ja';
    this.hints = new SettingsHints(null);
    this.form = new SettingsForm(this);
    this.channels = new ChannelList(this, CHANNEL_KINDS, (kind, n) => channelBase(kind, n));
    this.reportChannels = new ChannelList(this, REPORT_CHANNELS, (kind, n) => ['CFG_REP', kind, n]);
    this.device = new DeviceSection(this);
    this.body = document.getElementById('se-body');
    this.message = document.getElementById('se-message');
    document.getElementById('se-apply').addEventListener('click', () => this.apply());
    document.getElementById('se-revert').addEventListener('click', () => this.revert());
    this.renderSections();
  }

  // Unedited settings are read again each time the area opens: the tray or another browser
  // may have changed them meanwhile.
  show() {
    if (this.work && this.changed()) this.render();
    else this.load();
  }

  onLanguage() {
    this.say('');
    this.renderSections();
    if (this.work) this.render();
  }

  async load() {
    const first = !this.work;
    if (first) this.say(t('se.loading'));
    try {
      const [current, schema] = await loadSettings();
      // An edit made while the answer was on its way is kept.
      if (this.work && this.changed()) return;
      this.hints = new SettingsHints(schema);
      this.take(current);
      if (first) this.say('');
    } catch {
      this.say(t('se.loadFailed'), 'error');
    }
  }

  take(current) {
    this.check = current.check;
    this.recorderLanguage = current.language;
    this.loaded = current.settings;
    this.work = clone(current.settings);
    this.render();
  }

  changed() {
    return JSON.stringify(this.work) !== JSON.stringify(this.loaded);
  }

  // Called by the controls after each edit.
  edited(path, redraw) {
    this.clearFault();
    document.getElementById('se-state').textContent = this.changed() ? t('se.edited') : '';
    if (redraw) this.render();
  }

  renderSections() {
    const nav = clear(document.getElementById('se-sections'));
    for (const name of SECTIONS) {
      nav.append(
        el(
          'button',
          { type: 'button', class: `se-section${name === this.section ? ' on' : ''}`, 'data-section': name, 'aria-current': name === this.section ? 'page' : null, onclick: () => this.open(name) },
          t(`se.${name}`),
        ),
      );
    }
  }

  open(section) {
    this.section = section;
    this.renderSections();
    this.render();
  }

  render() {
    if (!this.work) return;
    const builders = {
      connection: () => connectionSection(this.form),
      channels: () => this.channels.render(),
      trend: () => trendSection(this.form),
      report: () => [...reportPagesSection(this.form), this.form.group(t('se.reportChannels'), this.reportChannels.render())],
      http: () => httpSection(this.form),
      language: () => languageSection(this.recorderLanguage, (code) => this.applyLanguage(code)),
      device: () => this.device.render(),
    };
    clear(this.body).append(...[builders[this.section]()].flat());
    document.getElementById('se-state').textContent = this.changed() ? t('se.edited') : '';
  }

  say(text, kind = '') {
    clear(this.message).append(text);
    this.message.className = `message se-message ${kind}`;
  }

  revert() {
    if (!this.loaded) return;
    this.work = clone(this.loaded);
    this.render();
    this.say(t('se.reverted'));
  }

  requestBody() {
    return { check: this.check, settings: this.work };
  }

  async apply() {
    if (!this.work) return;
    if (!this.changed()) {
      this.say(t('se.unchanged'));
      return;
    }
    this.say('');
    this.clearFault();
    const port = this.work.CFG_WEB?.PORT;
    const moved = port !== this.loaded.CFG_WEB?.PORT;
    const { status, answer } = await applySettings(this.requestBody());
    if (status === 200 && answer.ok) {
      this.say(t('se.applied'), 'ok');
      if (moved) this.movedTo(port, answer.check);
      else await this.reload(answer.check);
      return;
    }
    if (status === 409) {
      this.say(t('se.conflict'), 'error');
      this.message.append(' ', el('button', { type: 'button', class: 'btn', id: 'se-reload', onclick: () => this.reload() }, t('se.reload')));
      return;
    }
    if (status === 0) this.say(t('se.noAnswer'), 'error');
    else if (answer.field) this.showFault(answer.field, answer.message);
    else this.say(answer.message || t('se.refused'), 'error');
  }

  // The recorder's language is kept beside its settings, not in them: it applies at once, as
  // the tray's Language dialog does, and leaves the edits of the working copy as they are.
  async applyLanguage(code) {
    this.say('');
    const { status, answer } = await postJson('/settings_language.json', { language: code });
    // A 200 switched the language, also when the recorder could not keep it.
    if (status === 200) this.recorderLanguage = code;
    if (status === 200 && answer.ok) this.say(t('se.languageApplied'), 'ok');
    else this.say(status === 0 ? t('se.noAnswer') : answer.message || t('se.refused'), 'error');
    this.render();
  }

  // Whether the recorder's check finds no fault in the entry at path (a channel being left);
  // its fault is shown beside the field. Faults elsewhere wait for Apply.
  async accepts(path) {
    if (!this.changed()) return true;
    const { status, answer } = await checkSettings(this.requestBody());
    if (status === 0 || answer.ok || !answer.field) return true;
    const fault = findField(this.work, answer.field);
    if (!fault || !pathText(fault).startsWith(`${pathText(path)}.`)) return true;
    this.showFault(answer.field, answer.message);
    return false;
  }

  // The web server restarts on its new port: the page stays on the old address, so it names
  // the new one instead of reading the settings again.
  movedTo(port, check) {
    this.keepApplied(check);
    const url = `${location.protocol}//${location.hostname}${port === 80 ? '' : `:${port}`}/#settings`;
    this.message.append(' ', t('se.portMoved'), ' ', el('a', { href: url, id: 'se-new-address' }, url));
  }

  // Reads the settings in force again; when that fails the page keeps what it applied.
  async reload(appliedCheck) {
    try {
      const [current] = await loadSettings();
      this.take(current);
    } catch {
      if (appliedCheck) this.keepApplied(appliedCheck);
    }
  }

  keepApplied(check) {
    this.check = check;
    this.loaded = clone(this.work);
    this.render();
  }

  // Shows the recorder's message beside the field it names, opening its section and channel.
  showFault(field, message) {
    const path = findField(this.work, field);
    if (path) this.reveal(path);
    this.say(message, 'error');
    const node = path && this.body.querySelector(`[data-path="${pathText(path)}"]`);
    if (!node) return;
    node.classList.add('se-invalid');
    node.append(el('span', { class: 'se-fault', role: 'alert' }, message));
    const details = node.closest('details');
    if (details) details.open = true;
    const input = node.querySelector('input, select');
    input?.focus();
    node.scrollIntoView({ block: 'center' });
  }

  reveal(path) {
    const section = SECTION_OF[path[0]];
    if (!section) return;
    if (section === 'channels') this.channels.select(path[1], path[2]);
    if (path[0] === 'CFG_REP' && path[1] === 'CH') this.reportChannels.select('CH', path[2]);
    this.section = section;
    this.renderSections();
    this.render();
  }

  clearFault() {
    for (const node of this.body.querySelectorAll('.se-invalid')) node.classList.remove('se-invalid');
    for (const node of this.body.querySelectorAll('.se-fault')) node.remove();
  }
}
