// The publisher's status pill in the top bar: link state, spooled messages and
// the age of the oldest one. Hidden while publishing is off.
import { getJson } from './api.js';
import { lang, onLanguageChange } from './i18n.js';
import { Poller } from './poller.js';

const POLL_MS = 2000;
const TEXTS = {
  en: { label: 'MQTT', up: 'up', down: 'down', connecting: 'connecting', spooled: 'spooled' },
  ja: { label: 'MQTT', up: '接続', down: '切断', connecting: '接続中', spooled: '未送信' },
};

function text(key) {
  return (TEXTS[lang()] ?? TEXTS.en)[key];
}

export function describe(status) {
  const state = text(status.state) ?? status.state;
  if (!status.spoolMessages) return state;
  return `${state} · ${text('spooled')} ${status.spoolMessages} (${status.oldestAgeSeconds} s)`;
}

function makePill() {
  const pill = document.createElement('div');
  pill.className = 'pill';
  pill.id = 'st-publish';
  pill.hidden = true;
  const label = document.createElement('span');
  label.className = 'pill-label';
  const value = document.createElement('span');
  value.className = 'pill-value';
  value.id = 'st-publish-value';
  pill.append(label, value);
  document.getElementById('status')?.append(pill);
  return { pill, label, value };
}

function start() {
  const { pill, label, value } = makePill();
  let last = null;
  const render = () => {
    label.textContent = text('label');
    pill.hidden = !last || last.state === 'off';
    if (!pill.hidden) {
      value.textContent = describe(last);
      pill.title = last.lastError ? `${last.broker}: ${last.lastError}` : last.broker;
    }
  };
  onLanguageChange(render);
  new Poller(async () => {
    last = await getJson('/publish_status.json');
    render();
  }, POLL_MS).start();
}

if (typeof document !== 'undefined') start();
