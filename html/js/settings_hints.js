// Input hints of the settings schema the recorder answers: types, ranges, defaults, the dialogs'
// labels and choice names per field path ("CFG_AI.AI.*.PLACE", "*" for any list index). They
// only shape the controls; the recorder checks every value again.
import { lang } from './i18n.js';

export const pathText = (path) => path.join('.');
const starred = (path) => path.map((key) => (typeof key === 'number' ? '*' : key)).join('.');

// A text or list given per language ({ ja, en }) or once for both.
export function localized(value) {
  if (value == null || typeof value === 'string' || Array.isArray(value)) return value ?? null;
  return value[lang()] ?? value.en ?? null;
}

export class SettingsHints {
  constructor(schema) {
    this.schema = schema ?? {};
    this.fields = this.schema.fields ?? {};
  }

  of(path) {
    return this.fields[pathText(path)] ?? this.fields[starred(path)] ?? {};
  }

  isNumber(path) {
    const type = this.of(path).type;
    return type === 'int' || type === 'real';
  }

  label(path, fallback) {
    return localized(this.of(path).label) || (fallback ?? String(path[path.length - 1]));
  }

  rangeLabel(path) {
    const hint = this.of(path);
    return localized(hint.rangeLabel ?? hint.range) ?? '';
  }

  // The choices of an enumerated field as [{ value, text }], or null for other fields.
  choices(path) {
    const hint = this.of(path);
    const names = localized(hint.labels ?? hint.names);
    if (!Array.isArray(names) || hint.type === 'text' || hint.type === 'real') return null;
    return names.map((text, value) => ({ value, text }));
  }

  // The serial ports the recorder sees, by COM number.
  comPorts() {
    const ports = Array.isArray(this.schema.comPorts) ? this.schema.comPorts : [];
    return ports.map((port) => ({ value: port.number, text: port.description || port.name || `COM${port.number}` }));
  }

  // A model list the schema adds (usbModels, lanModels), indexed by the MACHINE value.
  models(name) {
    const items = Array.isArray(this.schema[name]) ? this.schema[name] : [];
    return items.map((item, value) => ({ value, text: localized(item) }));
  }
}
