// The channel pages: AI, DI, OI and DO, one channel at a time, with their alarm zones.
import { el } from './ui.js';
import { t } from './i18n.js';
import { functionPage, resetFunctionSlots } from './settings_oi.js';

const ZONES = 5;
// The partition counts the zone list offers (a single zone divides nothing).
const PARTITIONS = [0, 2, 3, 4, 5];
const PLACES = [0, 1, 2, 3];
const DI_STATES = [
  { index: 1, key: 'se.stateOn' },
  { index: 0, key: 'se.stateOff' },
];

const numbered = (values) => values.map((value) => ({ value, text: String(value) }));

function zoneBlock(form, alarm, z, count, withMasks) {
  const zone = [...alarm, 'ZONE', z];
  const disabled = z >= count;
  const fields = [
    form.field([...zone, 'DELAY'], { disabled }),
    form.field([...zone, 'NAME'], { disabled }),
    z < ZONES - 1 ? form.field([...zone, 'LEVEL', 'U'], { disabled }) : null,
    z > 0 ? form.field([...zone, 'LEVEL', 'L'], { disabled }) : null,
    form.field([...zone, 'COLOR'], { kind: 'color', disabled }),
  ];
  const alarmSetting = withMasks
    ? el(
        'details',
        { class: 'se-zone-more' },
        el('summary', {}, t('se.alarmZone')),
        form.field([...zone, 'TRIG'], { kind: 'check', label: t('se.trigger'), disabled }),
        form.mask([...zone, 'DO'], 'DO', { label: t('se.alarmOutput'), disabled }),
        form.mask([...zone, 'RESET_OI'], 'OI', { label: t('se.resetOi'), disabled }),
        z > 0 ? form.field([...zone, 'MESSAGE', 'UPPER'], { label: t('se.upperMessage'), disabled }) : null,
        z < ZONES - 1 ? form.field([...zone, 'MESSAGE', 'LOWER'], { label: t('se.lowerMessage'), disabled }) : null,
      )
    : null;
  return el('fieldset', { class: `se-zone${disabled ? ' off' : ''}`, 'data-zone': String(z + 1) }, el('legend', {}, t('se.zone', { n: z + 1 })), form.row(fields), alarmSetting);
}

// Zone5 at the top down to Zone1, with the dead band between neighbours.
function zoneArea(form, base) {
  const alarm = [...base, 'ALARM'];
  const count = Number(form.value([...alarm, 'NUM']));
  const blocks = [];
  for (let z = ZONES - 1; z >= 0; z -= 1) {
    blocks.push(zoneBlock(form, alarm, z, count, true));
    if (z > 0) blocks.push(el('p', { class: 'se-deadband muted' }, t('se.deadband')));
  }
  return form.group(t('se.alarmZone'), form.field([...alarm, 'NUM'], { choices: numbered(PARTITIONS), redraw: true }), blocks);
}

function namesGroup(form, base) {
  return [form.field([...base, 'NAME']), form.field([...base, 'COMMENT'])];
}

function aiPage(form, base) {
  const band = [...base, 'BAND'];
  const limited = Number(form.value([...band, 'MODE'])) !== 0;
  return [
    form.group(
      null,
      form.row(namesGroup(form, base)),
      form.row(form.field([...base, 'SCALE', 'SPAN']), form.field([...base, 'SCALE', 'ZERO']), form.field([...base, 'PLACE'], { choices: numbered(PLACES) }), form.field([...base, 'UNIT'])),
    ),
    form.group(
      null,
      form.field([...band, 'MODE'], { kind: 'check', redraw: true }),
      form.row(
        ['PRE_UPPER', 'PRE_LOWER', 'PST_UPPER', 'PST_LOWER'].map((key) => form.field([...band, key], { disabled: !limited })),
      ),
    ),
    zoneArea(form, base),
  ];
}

function oiPage(form, base) {
  return [
    form.group(null, form.row(namesGroup(form, base), form.field([...base, 'PLACE'], { choices: numbered(PLACES) }), form.field([...base, 'UNIT']))),
    form.group(
      t('se.function'),
      form.field([...base, 'TYPE'], {
        label: t('se.function'),
        redraw: true,
        // A newly chosen function starts from its page's defaults, not from stored operands.
        onchange: (type) => resetFunctionSlots(form, base, type),
      }),
      functionPage(form, base),
    ),
    zoneArea(form, base),
  ];
}

function statePage(form, base, withEvents) {
  return DI_STATES.map(({ index, key }) => {
    const state = [...base, 'ALARM', 'ZONE', index];
    const fields = [form.field([...state, 'DISP']), form.field([...state, 'COLOR'], { kind: 'color' })];
    if (withEvents) {
      fields.push(form.field([...state, 'DELAY']), form.field([...state, 'MESSAGE']), form.field([...state, 'TRIG'], { kind: 'check', label: t('se.trigger') }));
    }
    return form.group(t(key), form.row(fields), withEvents ? form.mask([...state, 'RESET_OI'], 'OI', { label: t('se.resetOi') }) : null);
  });
}

function switchPage(form, base, withEvents) {
  return [form.group(null, form.row(namesGroup(form, base), form.field([...base, 'INVERT']))), ...statePage(form, base, withEvents)];
}

export const CHANNEL_KINDS = [
  { key: 'AI', count: 16, page: aiPage },
  { key: 'DI', count: 2, page: (form, base) => switchPage(form, base, true) },
  { key: 'OI', count: 16, page: oiPage },
  { key: 'DO', count: 2, page: (form, base) => switchPage(form, base, false) },
];

export const channelBase = (kind, n) => [`CFG_${kind}`, kind, n];
