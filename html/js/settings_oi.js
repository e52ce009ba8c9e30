// The function pages of a computed input (OI) as the recorder describes them in its schema
// ("oiFunctions", one per TYPE): the formula, one row per operand slot the function reads, and a
// note. Slot "K1" is PARAM_K1 and so on.
import { el } from './ui.js';
import { t } from './i18n.js';
import { writePath } from './settings_form.js';
import { localized } from './settings_hints.js';

const BANKS = { X: 'PARAM_X', K: 'PARAM_K', A: 'PARAM_A' };

const SOURCE_CONST = 0;
const SOURCE_AI = 1;
const SOURCE_OI = 3;
const SOURCE_NAMES = ['Const', 'AI', 'DI', 'OI'];
const CHANNELS = { 0: 0, 1: 16, 2: 2, 3: 16 };

// A schema text { ja, en } in the page's language.
const local = (text) => localized(text) ?? '';

function pageOf(hints, type) {
  const pages = hints.schema.oiFunctions ?? [];
  return pages[type] ?? pages[0] ?? { fields: [] };
}

function slotPath(base, slot) {
  return [...base, BANKS[slot[0]], Number(slot.slice(1))];
}

// Sets the slots a function reads to the operands its page starts from.
export function resetFunctionSlots(form, base, type) {
  for (const field of pageOf(form.hints, type).fields) writePath(form.host.work, slotPath(base, field.slot), { ...field.initial });
}

function channelChoices(source) {
  return Array.from({ length: CHANNELS[source] ?? 0 }, (_, i) => ({ value: i, text: String(i + 1) }));
}

function operandControls(form, path, field) {
  const source = Number(form.value([...path, 'CH_TYPE']));
  const aiOi = field.kind === 'aiOiOperand';
  const sources = aiOi ? [SOURCE_AI, SOURCE_OI] : [0, 1, 2, 3];
  const names = form.hints.choices([...path, 'CH_TYPE']) ?? SOURCE_NAMES.map((text, value) => ({ value, text }));
  const choices = names.filter((item) => sources.includes(item.value));
  const parts = [form.field([...path, 'CH_TYPE'], { label: t('se.operandSource'), choices, redraw: true })];
  // A channel beyond the new source's list (OI9 turned into DI) starts at its first channel.
  if (Number(form.value([...path, 'CH_NO'])) >= (CHANNELS[source] ?? 0)) writePath(form.host.work, [...path, 'CH_NO'], 0);
  if (source !== SOURCE_CONST || aiOi) {
    parts.push(form.field([...path, 'CH_NO'], { label: t('se.operandChannel'), choices: channelChoices(source) }));
  } else {
    parts.push(form.field([...path, 'CONST'], { label: t('se.operandConst'), kind: 'number' }));
  }
  return parts;
}

// A list of constants shows a slot holding a channel as the value the function then takes, and
// a value it does not hold as its first item; like the dialog, the page stores what it shows.
function choiceControl(form, path, field) {
  const slot = form.value(path);
  const channel = Number(slot.CH_TYPE) !== SOURCE_CONST;
  const held = channel && field.channelValue != null ? field.channelValue : Math.trunc(Number(slot.CONST));
  const shown = field.values.includes(held) ? held : field.values[0];
  if (channel || Number(slot.CONST) !== shown) writePath(form.host.work, path, { ...slot, CH_TYPE: SOURCE_CONST, CONST: shown });
  const choices = field.items.map((item, i) => ({ value: field.values[i], text: local(item) }));
  return form.field([...path, 'CONST'], { label: local(field.label), choices });
}

// A constant typed as a number within the field's own range; the page stores it as a constant.
function constantControl(form, path, field) {
  if (Number(form.value([...path, 'CH_TYPE'])) !== SOURCE_CONST) writePath(form.host.work, [...path, 'CH_TYPE'], SOURCE_CONST);
  const control = form.field([...path, 'CONST'], { label: local(field.label), kind: 'number' });
  const input = control.querySelector('input');
  input.min = String(field.min);
  input.max = String(field.max);
  if (field.kind === 'integer') input.step = '1';
  return control;
}

function slotControls(form, base, field) {
  const path = slotPath(base, field.slot);
  const unit = field.unit ? el('span', { class: 'se-range' }, local(field.unit)) : null;
  if (field.kind === 'choice') return [choiceControl(form, path, field), unit];
  if (field.kind === 'integer' || field.kind === 'number') return [constantControl(form, path, field), unit];
  return [el('span', { class: 'se-slot' }, local(field.label)), ...operandControls(form, path, field), unit];
}

// The page of the channel's current function.
export function functionPage(form, base) {
  const page = pageOf(form.hints, Number(form.value([...base, 'TYPE'])));
  return el(
    'div',
    { class: 'se-function' },
    page.formula ? el('p', { class: 'se-formula' }, el('span', { class: 'se-label' }, t('se.formula')), el('code', {}, local(page.formula))) : null,
    page.note ? el('pre', { class: 'se-note' }, local(page.note)) : null,
    page.fields.map((field) => el('div', { class: 'se-row', 'data-slot': field.slot }, slotControls(form, base, field))),
  );
}
