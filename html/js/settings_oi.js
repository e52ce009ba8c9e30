// The function pages of a computed input (OI): which operand slots each of the 18 functions
// reads, how its page offers them and the formula it shows. Slot "K1" is PARAM_K1 and so on.
import { el } from './ui.js';
import { t, addTexts } from './i18n.js';
import { writePath } from './settings_form.js';

addTexts({
  en: {
    'oi.input': 'Input',
    'oi.counterRate': 'Counter rate',
    'oi.timeUnit': 'Time unit',
    'oi.cutout': 'Low-end cutout(%)',
    'oi.movaveUnit': '(× 100ms)',
    'oi.delaySeconds': 'sec(0-100)',
    'oi.fNote': 'X1: Input\nK1: Ref temp(deg.C)\nK2: Z value',
    'oi.units': 'Minute|Hour|Day',
    'oi.timeFields': 'Month|Day|Hour|Minute|Second|Day of week',
  },
  ja: {
    'oi.input': '入力',
    'oi.counterRate': '積算率',
    'oi.timeUnit': '単位',
    'oi.cutout': 'ドロップアウト(%)',
    'oi.movaveUnit': '(× 100ms)',
    'oi.delaySeconds': 'sec(0-100)',
    'oi.fNote': 'X1: 入力\nK1: 基準温度(℃)\nK2: Z値',
    'oi.units': '分|時|日',
    'oi.timeFields': '月|日|時|分|秒|曜日',
  },
});

const BANKS = { X: 'PARAM_X', K: 'PARAM_K', A: 'PARAM_A' };

// Slot kinds: operand (source, channel, constant), aiOi (an AI or OI channel), constant (a number
// held in the slot's CONST) and choice (CONST is the position in a list).
const operand = (slot) => ({ slot, kind: 'operand' });
const LINEAR = ['K1', 'X1', 'A1', 'K2', 'X2', 'A2', 'A0'].map(operand);
const SINGLE = [operand('X1')];

const FUNCTIONS = [
  { formula: '0', slots: [] },
  { formula: 'K1·X1 + K2·X2 + K3·X3 + A0', slots: ['K1', 'X1', 'K2', 'X2', 'K3', 'X3', 'A0'].map(operand) },
  { formula: '(K1·X1 + A1)·(K2·X2 + A2) + A0', slots: LINEAR },
  { formula: '(K1·X1 + A1) / (K2·X2 + A2) + A0', slots: LINEAR },
  { formula: '10·K1·√X1', slots: [operand('K1'), operand('X1')] },
  {
    formula: 'Σ x(n) / N',
    slots: [
      { slot: 'K1', kind: 'choice', label: 'N', values: [4, 8, 16, 32, 64], note: 'oi.movaveUnit', initial: 4 },
      { slot: 'X1', kind: 'operand', label: 'x' },
    ],
  },
  {
    formula: 'G(s) = K / (1 + Ts)',
    slots: [
      { slot: 'X1', kind: 'operand', label: 'G' },
      { slot: 'K1', kind: 'constant', label: 'T', note: 'oi.delaySeconds', step: '1' },
      { slot: 'K2', kind: 'constant', label: 'K', initial: 1 },
    ],
  },
  { formula: 'e^X1', slots: SINGLE },
  { formula: 'log10(X1)', slots: SINGLE },
  { formula: 'ln(X1)', slots: SINGLE },
  { formula: 'max(X1)', slots: SINGLE },
  { formula: 'min(X1)', slots: SINGLE },
  {
    formula: 'Σ x(n)',
    slots: [
      { slot: 'X1', kind: 'aiOi', label: 'oi.input' },
      { slot: 'K1', kind: 'constant', label: 'oi.counterRate', initial: 10000 },
      { slot: 'K2', kind: 'choice', label: 'oi.timeUnit', names: 'oi.units' },
      { slot: 'K3', kind: 'constant', label: 'oi.cutout' },
    ],
  },
  { formula: 'X1^K1', slots: [operand('K1'), operand('X1')] },
  { formula: 'Σ 10^((X1 − K1) / K2)', slots: ['X1', 'K1', 'K2'].map(operand), note: 'oi.fNote' },
  { formula: '10^X1', slots: SINGLE },
  { formula: 'K3 + (K4 − K3)·(X1 − K1) / (K2 − K1)', slots: ['X1', 'K1', 'K2', 'K3', 'K4'].map(operand) },
  { formula: 'K1', slots: [{ slot: 'K1', kind: 'choice', label: 'K1', names: 'oi.timeFields' }] },
];

const SOURCE_CONST = 0;
const SOURCE_AI = 1;
const SOURCE_OI = 3;
const SOURCE_NAMES = ['Const', 'AI', 'DI', 'OI'];
const CHANNELS = { 0: 0, 1: 16, 2: 2, 3: 16 };

function slotPath(base, slot) {
  return [...base, BANKS[slot[0]], Number(slot.slice(1))];
}

const labelOf = (entry) => (entry.label?.startsWith('oi.') ? t(entry.label) : entry.label ?? entry.slot);

// Sets the slots of a function's page to the page's defaults: X operands read AI1, the others
// are constants (0 unless the page names another value).
export function resetFunctionSlots(channel, type) {
  for (const entry of FUNCTIONS[type]?.slots ?? []) {
    const bank = channel[BANKS[entry.slot[0]]];
    const input = entry.slot[0] === 'X' && entry.kind !== 'constant';
    bank[Number(entry.slot.slice(1))] = { CH_TYPE: input ? SOURCE_AI : SOURCE_CONST, CH_NO: 0, CONST: entry.initial ?? 0 };
  }
}

function channelChoices(source) {
  return Array.from({ length: CHANNELS[source] ?? 0 }, (_, i) => ({ value: i, text: String(i + 1) }));
}

function operandControls(form, path, entry) {
  const source = Number(form.value([...path, 'CH_TYPE']));
  const sources = entry.kind === 'aiOi' ? [SOURCE_AI, SOURCE_OI] : [0, 1, 2, 3];
  const names = form.hints.choices([...path, 'CH_TYPE']) ?? SOURCE_NAMES.map((text, value) => ({ value, text }));
  const choices = names.filter((item) => sources.includes(item.value));
  const parts = [form.field([...path, 'CH_TYPE'], { label: t('se.operandSource'), choices, redraw: true })];
  // A channel beyond the new source's list (OI9 turned into DI) starts at its first channel.
  if (Number(form.value([...path, 'CH_NO'])) >= (CHANNELS[source] ?? 0)) writePath(form.host.work, [...path, 'CH_NO'], 0);
  if (source !== SOURCE_CONST || entry.kind === 'aiOi') {
    parts.push(form.field([...path, 'CH_NO'], { label: t('se.operandChannel'), choices: channelChoices(source) }));
  } else {
    parts.push(form.field([...path, 'CONST'], { label: t('se.operandConst'), kind: 'number' }));
  }
  return parts;
}

function slotControls(form, base, entry) {
  const path = slotPath(base, entry.slot);
  const note = entry.note ? el('span', { class: 'se-range' }, t(entry.note)) : null;
  if (entry.kind === 'constant') return [form.field([...path, 'CONST'], { label: labelOf(entry), kind: 'number' }), note];
  if (entry.kind === 'choice') {
    const values = entry.values ?? t(entry.names).split('|').map((_, i) => i);
    const texts = entry.names ? t(entry.names).split('|') : values.map(String);
    const choices = values.map((value, i) => ({ value, text: texts[i] }));
    return [form.field([...path, 'CONST'], { label: labelOf(entry), choices }), note];
  }
  return [el('span', { class: 'se-slot' }, labelOf(entry)), ...operandControls(form, path, entry)];
}

// The page of the channel's current function.
export function functionPage(form, base) {
  const page = FUNCTIONS[Number(form.value([...base, 'TYPE']))] ?? FUNCTIONS[0];
  return el(
    'div',
    { class: 'se-function' },
    el('p', { class: 'se-formula' }, el('span', { class: 'se-label' }, t('se.formula')), el('code', {}, page.formula)),
    page.note ? el('pre', { class: 'se-note' }, t(page.note)) : null,
    page.slots.map((entry) => el('div', { class: 'se-row', 'data-slot': entry.slot }, slotControls(form, base, entry))),
  );
}
