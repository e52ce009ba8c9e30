// Device setup held in the I/O unit itself: the AI adjustment (offset and gain) and the wireless
// LAN block, offered as the tray offers their dialogs. Each write goes to the unit at once.
import { el, clear } from './ui.js';
import { t, addTexts } from './i18n.js';
import { loadDevice, postJson } from './settings_api.js';

addTexts({
  en: {
    'dev.offset': 'Offset',
    'dev.gain': 'Gain',
    'dev.adjustRange': '(-500～500)',
    'dev.address': 'IP Address',
    'dev.mask': 'Subnet mask',
    'dev.gateway': 'Default gateway',
    'dev.port': 'TCP Port',
    'dev.mode': 'Wireless LAN mode',
    'dev.channel': 'Wireless LAN channel',
    'dev.dhcpServer': 'DHCP server',
    'dev.dhcpStart': 'DHCP Start IP Address',
    'dev.ssid': 'SSID',
    'dev.key': 'KEY',
    'dev.keyHelp': 'Leave empty to keep the key the unit holds.',
    'dev.security': 'Security',
    'dev.enableDisable': 'Enable|Disable',
  },
  ja: {
    'dev.offset': 'オフセット',
    'dev.gain': 'ゲイン',
    'dev.adjustRange': '(-500～500)',
    'dev.address': 'IPアドレス',
    'dev.mask': 'サブネットマスク',
    'dev.gateway': 'デフォルトゲートウェイ',
    'dev.port': 'TCPポート番号',
    'dev.mode': '無線LANモード',
    'dev.channel': '無線LANチャネル',
    'dev.dhcpServer': 'DHCPサーバ',
    'dev.dhcpStart': 'DHCP開始IPアドレス',
    'dev.ssid': 'SSID',
    'dev.key': 'KEY',
    'dev.keyHelp': '空欄のままにすると機器の現在のキーを使い続けます。',
    'dev.security': 'セキュリティ',
    'dev.enableDisable': '有効|無効',
  },
});

const WLAN_CHANNELS = [...Array.from({ length: 13 }, (_, i) => i + 1), 36, 40, 44, 48];
const channelText = (n) => `${String(n).padStart(2, ' ')} (${n < 36 ? '2.4GHz' : '5GHz'})`;
const listOf = (texts) => texts.map((text, value) => ({ value, text }));

// The wireless LAN fields in the dialog's order: the block's key, its label, and the list of a
// choice field. The security is fixed: shown, never sent. The recorder never sends the KEY (as
// it never sends the web password): the field starts empty, and sent empty keeps the unit's key.
const WLAN_FIELDS = [
  { key: 'ADDRESS', label: 'dev.address' },
  { key: 'MASK', label: 'dev.mask' },
  { key: 'GATEWAY', label: 'dev.gateway' },
  { key: 'PORT', label: 'dev.port', number: true },
  { key: 'MODE', label: 'dev.mode', choices: () => listOf(['AP', 'ST']) },
  { key: 'CHANNEL', label: 'dev.channel', choices: () => WLAN_CHANNELS.map((value) => ({ value, text: channelText(value) })) },
  { key: 'DHCP_SERVER', label: 'dev.dhcpServer', choices: () => listOf(t('dev.enableDisable').split('|')) },
  { key: 'DHCP_START', label: 'dev.dhcpStart' },
  { key: 'SSID', label: 'dev.ssid' },
  { key: 'KEY', label: 'dev.key', secret: true },
];
const SECURITY = 'WPA2-PSK(AES)';

function input(value, { number = false, secret = false, placeholder = null } = {}) {
  return el('input', { type: number ? 'number' : secret ? 'password' : 'text', value: String(value ?? ''), autocomplete: 'off', class: number ? 'se-number' : null, placeholder });
}

function select(value, choices, onchange) {
  const node = el('select', { onchange });
  for (const item of choices) node.append(el('option', { value: String(item.value), selected: item.value === value }, item.text));
  return node;
}

const read = (node) => (node.type === 'number' || node.tagName === 'SELECT' ? Number(node.value) : node.value);

// A labelled control whose data-field is the path the recorder names in a fault.
const labelled = (path, label, control, note) =>
  el('label', { class: 'se-field', 'data-field': path }, el('span', { class: 'se-label' }, label), control, note ? el('span', { class: 'se-range' }, note) : null);

export class DeviceSection {
  constructor(host) {
    this.host = host;
    this.channel = 0;
  }

  render() {
    const box = el('div', { class: 'se-device' }, el('p', { class: 'muted' }, t('se.loading')));
    this.fill(box);
    return [box];
  }

  // Reads what the unit offers; a unit that does not answer takes a while.
  async fill(box) {
    let state;
    try {
      state = await loadDevice(this.channel);
    } catch {
      clear(box).append(el('p', { class: 'message error' }, t('se.loadFailed')));
      return;
    }
    const adjustment = state?.ADJUSTMENT?.offered ? state.ADJUSTMENT : null;
    const wlan = state?.WIRELESS_LAN?.offered ? state.WIRELESS_LAN : null;
    clear(box);
    if (!adjustment && !wlan) box.append(el('p', { class: 'muted', id: 'se-device-none' }, t('se.deviceNone')));
    if (adjustment) box.append(this.adjustmentGroup(adjustment, box));
    if (wlan) box.append(this.wlanGroup(wlan));
  }

  // Shows the unit's answer beside the form that sent it, and marks the field it names.
  async send(path, body, form) {
    const result = form.querySelector('.se-device-result');
    for (const node of form.querySelectorAll('.se-invalid')) node.classList.remove('se-invalid');
    result.className = 'se-device-result message';
    result.textContent = '';
    const { status, answer } = await postJson(path, body);
    const done = status === 200 && answer.ok;
    result.className = `se-device-result message ${done ? 'ok' : 'error'}`;
    result.textContent = done ? answer.notice || t('se.deviceDone') : answer.message || (status === 0 ? t('se.noAnswer') : t('se.refused'));
    const field = !done && answer.field && form.querySelector(`[data-field="${answer.field}"]`);
    if (field) {
      field.classList.add('se-invalid');
      field.querySelector('input, select')?.focus();
    }
  }

  adjustmentGroup(adjustment, box) {
    const channels = adjustment.present.flatMap((served, n) => (served ? [{ value: n, text: `AI${n + 1}` }] : []));
    const channel = select(adjustment.CHANNEL, channels, () => {
      this.channel = Number(channel.value);
      this.fill(box);
    });
    const offset = input(adjustment.read ? adjustment.OFFSET : '', { number: true });
    const gain = input(adjustment.read ? adjustment.GAIN : '', { number: true });
    const form = el(
      'form',
      { class: 'se-adjust' },
      this.host.form.row(
        labelled('ADJUSTMENT.CHANNEL', t('se.channelList'), channel),
        labelled('ADJUSTMENT.OFFSET', t('dev.offset'), offset, t('dev.adjustRange')),
        labelled('ADJUSTMENT.GAIN', t('dev.gain'), gain, t('dev.adjustRange')),
        el('button', { type: 'submit', class: 'btn' }, t('se.update')),
      ),
      el('p', { class: `se-device-result message${adjustment.read ? '' : ' error'}`, role: 'status' }, adjustment.read ? '' : 'ERROR'),
    );
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.send('/device_adjust.json', { ADJUSTMENT: { CHANNEL: Number(channel.value), OFFSET: read(offset), GAIN: read(gain) } }, form);
    });
    return el('fieldset', { class: 'se-group' }, el('legend', {}, t('se.adjustment')), form);
  }

  wlanGroup(wlan) {
    const kept = (f) => f.secret && wlan.key_set === true;
    const control = (f) => (f.choices ? select(wlan[f.key], f.choices()) : input(wlan[f.key], { ...f, placeholder: kept(f) ? t('se.passwordKept') : null }));
    const controls = new Map(WLAN_FIELDS.map((f) => [f.key, control(f)]));
    const form = el(
      'form',
      { class: 'se-wlan' },
      this.host.form.row(
        WLAN_FIELDS.map((f) => labelled(`WIRELESS_LAN.${f.key}`, t(f.label), controls.get(f.key), kept(f) ? t('dev.keyHelp') : null)),
        labelled('', t('dev.security'), select(0, [{ value: 0, text: SECURITY }])),
      ),
      this.host.form.row(el('button', { type: 'submit', class: 'btn primary' }, t('se.write')), el('span', { class: `se-device-result message${wlan.read ? '' : ' error'}`, role: 'status' }, wlan.read ? '' : 'ERROR')),
    );
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const block = Object.fromEntries([...controls].map(([key, node]) => [key, read(node)]));
      this.send('/device_wlan.json', { WIRELESS_LAN: block }, form);
    });
    return el('fieldset', { class: 'se-group' }, el('legend', {}, t('se.wlan')), form);
  }
}
