// The settings sections other than the channel pages: connection, trend, report, HTTP and
// language. Each builds its controls from the working copy.
import { el } from './ui.js';
import { t, lang, setLanguage } from './i18n.js';
import { writePath } from './settings_form.js';

const COMM_USB = 1;
const COMM_LAN = 2;
const LAN_COUNTS = [1, 2, 4];
const LAN_UNITS = 4;
const PENS = 16;
const MODE_TIME = 1;
// Storing intervals (TRANS) from "1day" on name an hour, "1week" also a weekday.
const TRANS_DAY = 7;
const TRANS_WEEK = 8;
// Channel counts by source kind, for the CH lists of pens and report channels.
const PEN_CHANNELS = [0, 16, 2, 16, 2];
const REPORT_CHANNELS = [0, 16, 16];
const ERROR_FIXVALUE = 1;
const ERROR_FIXCHAR = 2;

const numbered = (values, base = 0) => values.map((value) => ({ value: value - base, text: String(value) }));
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const channelChoices = (count) => Array.from({ length: count }, (_, i) => ({ value: i, text: String(i + 1) }));

const COM_PORTS = 20;

// COM1..COM20, each with the device the recorder finds on it.
function comChoices(form) {
  const seen = new Map(form.hints.comPorts().map((port) => [port.value, port.text]));
  return range(1, COM_PORTS).map((n) => ({ value: n, text: seen.get(n) ?? `COM${n}` }));
}

export function connectionSection(form) {
  const comm = Number(form.value(['CFG_TYPE', 'COMM']));
  const count = LAN_COUNTS.includes(Number(form.value(['CFG_LAN', 'COUNT']))) ? Number(form.value(['CFG_LAN', 'COUNT'])) : 1;
  const usbOff = comm !== COMM_USB;
  const rows = range(0, LAN_UNITS - 1).map((n) => {
    const target = ['CFG_LAN', 'TARGET', n];
    const disabled = comm !== COMM_LAN || n >= count;
    return el(
      'div',
      { class: `se-row se-lan${disabled ? ' off' : ''}`, 'data-unit': String(n + 1) },
      el('span', { class: 'se-slot' }, t('se.unitRow', { n: n + 1 })),
      form.field([...target, 'IPADR'], { disabled }),
      form.field([...target, 'PORT'], { disabled }),
      form.field([...target, 'TIMEOUT'], { disabled }),
      form.field([...target, 'MACHINE'], { disabled, choices: form.hints.models('lanModels') }),
    );
  });
  return [
    form.group(null, form.field(['CFG_TYPE', 'COMM'], { redraw: true })),
    form.group(
      t('se.usb'),
      form.row(
        form.field(['CFG_COM', 'COM_PORT'], { disabled: usbOff, choices: comChoices(form) }),
        form.field(['CFG_COM', 'MACHINE'], { disabled: usbOff, choices: form.hints.models('usbModels') }),
      ),
    ),
    form.group(t('se.lan'), form.field(['CFG_LAN', 'COUNT'], { disabled: comm !== COMM_LAN, choices: numbered(LAN_COUNTS), redraw: true }), rows),
  ];
}

function penRow(form, n) {
  const pen = ['CFG_PEN', 'PEN', n];
  const source = Number(form.value([...pen, 'CH_TYPE']));
  return el(
    'div',
    { class: 'se-row se-pen', 'data-pen': String(n + 1) },
    el('span', { class: 'se-slot' }, `${t('se.pen')} ${n + 1}`),
    form.field([...pen, 'CH_TYPE'], { redraw: true }),
    form.field([...pen, 'CH_NO'], { choices: channelChoices(PEN_CHANNELS[source] ?? 0), disabled: !PEN_CHANNELS[source] }),
    form.field([...pen, 'COLOR'], { kind: 'color' }),
    form.field([...pen, 'RANGE', 'UPPER']),
    form.field([...pen, 'RANGE', 'LOWER']),
  );
}

export function trendSection(form) {
  const rec = ['CFG_REC'];
  const transPath = [...rec, 'NORMAL', 'TRANS'];
  const byTime = Number(form.value([...rec, 'NORMAL', 'MODE'])) === MODE_TIME;
  // The interval list holds only the intervals the recorder allows with the storing rate; while
  // files are divided by time, one it does not allow becomes the list's first, as the dialog's
  // list and the recorder's apply take it.
  const allowed = form.hints.schema.trendIntervals?.[Number(form.value([...rec, 'SPEED']))] ?? [];
  if (byTime && allowed.length > 0 && !allowed.includes(Number(form.value(transPath)))) writePath(form.host.work, transPath, allowed[0]);
  const trans = Number(form.value(transPath));
  const intervals = (form.hints.choices(transPath) ?? []).filter((item) => allowed.includes(item.value));
  return [
    form.group(t('se.common'), form.row(form.field([...rec, 'ASTART']), form.field([...rec, 'SPEED'], { redraw: true }))),
    form.group(
      t('se.normalRecording'),
      form.row(
        form.field([...rec, 'NORMAL', 'MODE'], { redraw: true }),
        form.field([...rec, 'NORMAL', 'SAMPLES'], { disabled: byTime }),
        form.field(transPath, { disabled: !byTime, redraw: true, choices: intervals }),
        form.field([...rec, 'NORMAL', 'HOUR'], { disabled: !byTime || trans < TRANS_DAY, choices: form.hints.choices([...rec, 'NORMAL', 'HOUR']) ?? numbered(range(0, 23)) }),
        form.field([...rec, 'NORMAL', 'WEEK'], { disabled: !byTime || trans !== TRANS_WEEK }),
      ),
    ),
    form.group(t('se.triggerRecording'), form.row(form.field([...rec, 'TRIG', 'MODE']), form.field([...rec, 'TRIG', 'PRE']), form.field([...rec, 'TRIG', 'PST']))),
    form.group(t('se.pens'), range(0, PENS - 1).map((n) => penRow(form, n))),
  ];
}

// The start lists of the report pages: months 1..12, dates 1..28, hours 1..24; OFFSET is the
// position of the chosen item.
const REPORT_PAGES = [
  { key: 'YEAR', title: 'se.yearly', last: 12 },
  { key: 'MON', title: 'se.monthly', last: 28 },
  { key: 'DAY', title: 'se.daily', last: 24 },
];

export function reportPagesSection(form) {
  return REPORT_PAGES.map(({ key, title, last }) => {
    const page = ['CFG_REP', 'COM', key];
    return form.group(t(title), form.row(form.field([...page, 'TITLE']), form.field([...page, 'OFFSET'], { choices: numbered(range(1, last), 1) })));
  });
}

export function reportChannelPage(form, base) {
  const source = Number(form.value([...base, 'CH_TYPE']));
  const banded = Number(form.value([...base, 'BAND', 'MODE'])) !== 0;
  const errorMode = Number(form.value([...base, 'ERROR', 'MODE']));
  return [
    form.group(
      null,
      form.row(
        form.field([...base, 'CH_TYPE'], { redraw: true }),
        form.field([...base, 'CH_NO'], { choices: channelChoices(REPORT_CHANNELS[source] ?? 0), disabled: !REPORT_CHANNELS[source] }),
        form.field([...base, 'CH_MODE_MY']),
        form.field([...base, 'CH_MODE_D']),
      ),
    ),
    form.group(null, form.field([...base, 'BAND', 'MODE'], { kind: 'check', redraw: true }), form.row(form.field([...base, 'BAND', 'UPPER'], { disabled: !banded }), form.field([...base, 'BAND', 'LOWER'], { disabled: !banded }))),
    form.group(
      null,
      form.row(
        form.field([...base, 'ERROR', 'MODE'], { redraw: true }),
        form.field([...base, 'ERROR', 'FIXVALUE'], { disabled: errorMode !== ERROR_FIXVALUE }),
        form.field([...base, 'ERROR', 'FIXCHAR'], { disabled: errorMode !== ERROR_FIXCHAR }),
      ),
    ),
  ];
}

export function httpSection(form) {
  const web = ['CFG_WEB'];
  const kept = form.value([...web, 'password_set']) === true;
  return [
    form.group(
      null,
      form.row(
        form.field([...web, 'PORT']),
        form.field([...web, 'LOGIN']),
        form.field([...web, 'PASSWORD'], { kind: 'password', placeholder: kept ? t('se.passwordKept') : '' }),
      ),
      el('p', { class: 'muted' }, t('se.passwordHelp')),
    ),
  ];
}

const LANGUAGES = [
  { code: 'ja', text: '日本語' },
  { code: 'en', text: 'English' },
];

// The page's language is the browser's choice (as the switch at the top); the recorder's own
// language, in which it answers its checks and writes its reports, is applied on the recorder
// at once by choose(code).
export function languageSection(recorderLanguage, choose) {
  return [
    el(
      'fieldset',
      { class: 'se-group' },
      el('legend', {}, t('se.pageLanguage')),
      LANGUAGES.map(({ code, text }) =>
        el(
          'label',
          { class: 'se-field se-check' },
          el('input', { type: 'radio', name: 'se-language', value: code, checked: lang() === code, onchange: () => setLanguage(code) }),
          text,
        ),
      ),
    ),
    el(
      'fieldset',
      { class: 'se-group', 'data-path': 'language' },
      el('legend', {}, t('se.recorderLanguage')),
      LANGUAGES.map(({ code, text }) =>
        el(
          'label',
          { class: 'se-field se-check' },
          el('input', { type: 'radio', name: 'se-recorder-language', value: code, checked: recorderLanguage === code, onchange: () => choose(code) }),
          text,
        ),
      ),
      el('p', { class: 'muted' }, t('se.recorderLanguageHelp')),
    ),
  ];
}
