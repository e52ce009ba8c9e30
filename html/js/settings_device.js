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
    'dev.security': 'セキュリティ',
    'dev.enableDisable': '有効|無効',
  },
});

const WLAN_CHANNELS = [...Array.from({ length: 13 }, (_, i) => i + 1), 36, 40, 44, 48];
const channelText = (n) => `${String(n).padStart(2, ' ')} (${n < 36 ? '2.4GHz' : '5GHz'})`;

// The wireless LAN fields in the dialog's order: key, label, and the list of a choice field.
const WLAN_FIELDS = [
  { key: 'address' },
  { key: 'mask' },
  { key: 'gateway' },
  { key: 'port', number: true },
  { key: 'mode', choices: () => ['AP', 'ST'].map((text, value) => ({ value, text })) },
  { key: 'channel', choices: () => WLAN_CHANNELS.map((value) => ({ value, text: channelText(value) })) },
  { key: 'dhcpServer', choices: () => t('dev.enableDisable').split('|').map((text, value) => ({ value, text })) },
  { key: 'dhcpStart' },
  { key: 'ssid' },
  { key: 'key', secret: true },
  { key: 'security', choices: () => [{ value: 0, text: 'WPA2-PSK(AES)' }] },
];

function input(value, { number = false, secret = false } = {}) {
  return el('input', { type: number ? 'number' : secret ? 'password' : 'text', value: String(value ?? ''), autocomplete: 'off', class: number ? 'se-number' : null });
}

function select(value, choices) {
  const node = el('select', {});
  for (const item of choices) node.append(el('option', { value: String(item.value), selected: item.value === value }, item.text));
  return node;
}

const read = (node) => (node.type === 'number' || node.tagName === 'SELECT' ? Number(node.value) : node.value);

export class DeviceSection {
  constructor(host) {
    this.host = host;
    this.state = null;
  }

  render() {
    const box = el('div', { class: 'se-device' }, el('p', { class: 'muted' }, t('se.loading')));
    this.fill(box);
    return [box];
  }

  async fill(box) {
    try {
      this.state = await loadDevice();
    } catch {
      clear(box).append(el('p', { class: 'message error' }, t('se.loadFailed')));
      return;
    }
    const adjustment = (this.state?.adjustment ?? []).filter((ai) => ai.present);
    const wlan = this.state?.wlan?.capable ? this.state.wlan : null;
    clear(box);
    if (adjustment.length === 0 && !wlan) box.append(el('p', { class: 'muted', id: 'se-device-none' }, t('se.deviceNone')));
    if (adjustment.length > 0) box.append(this.adjustmentGroup(adjustment));
    if (wlan) box.append(this.wlanGroup(wlan));
  }

  // Answers the unit's result beside the form that sent it.
  async send(path, body, form) {
    const result = form.querySelector('.se-device-result');
    for (const node of form.querySelectorAll('.se-invalid')) node.classList.remove('se-invalid');
    const { status, answer } = await postJson(path, body);
    if (status === 200 && answer.ok) {
      result.className = 'se-device-result message ok';
      result.textContent = answer.notice || t('se.deviceDone');
      return;
    }
    result.className = 'se-device-result message error';
    result.textContent = answer.message || (status === 0 ? t('se.noAnswer') : t('se.refused'));
    const field = answer.field && form.querySelector(`[data-field="${answer.field}"]`);
    if (field) {
      field.classList.add('se-invalid');
      field.querySelector('input, select')?.focus();
    }
  }

  adjustmentGroup(channels) {
    const rows = channels.map((ai) => {
      const offset = input(ai.offset, { number: true });
      const gain = input(ai.gain, { number: true });
      const row = el(
        'form',
        { class: 'se-row se-adjust', 'data-ch': `AI${ai.channel + 1}` },
        el('span', { class: 'se-slot' }, `AI${ai.channel + 1}`),
        el('label', { class: 'se-field', 'data-field': 'offset' }, el('span', { class: 'se-label' }, t('dev.offset')), offset, el('span', { class: 'se-range' }, t('dev.adjustRange'))),
        el('label', { class: 'se-field', 'data-field': 'gain' }, el('span', { class: 'se-label' }, t('dev.gain')), gain, el('span', { class: 'se-range' }, t('dev.adjustRange'))),
        el('button', { type: 'submit', class: 'btn' }, t('se.update')),
        el('span', { class: 'se-device-result message', role: 'status' }),
      );
      row.addEventListener('submit', (event) => {
        event.preventDefault();
        this.send('/device_adjust.json', { channel: ai.channel, offset: Number(offset.value), gain: Number(gain.value) }, row);
      });
      return row;
    });
    return el('fieldset', { class: 'se-group' }, el('legend', {}, t('se.adjustment')), rows);
  }

  wlanGroup(wlan) {
    const controls = new Map(WLAN_FIELDS.map((f) => [f.key, f.choices ? select(wlan[f.key], f.choices()) : input(wlan[f.key], f)]));
    const form = el(
      'form',
      { class: 'se-wlan' },
      el(
        'div',
        { class: 'se-row' },
        WLAN_FIELDS.map((f) => el('label', { class: 'se-field', 'data-field': f.key }, el('span', { class: 'se-label' }, t(`dev.${f.key}`)), controls.get(f.key))),
      ),
      el('div', { class: 'se-row' }, el('button', { type: 'submit', class: 'btn primary' }, t('se.write')), el('span', { class: 'se-device-result message', role: 'status' })),
    );
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const body = Object.fromEntries([...controls].map(([key, node]) => [key, read(node)]));
      this.send('/device_wlan.json', body, form);
    });
    return el('fieldset', { class: 'se-group' }, el('legend', {}, t('se.wlan')), form);
  }
}
