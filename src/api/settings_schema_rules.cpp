/*
 * Builds the two rule sections of the settings schema answer. One is an array with one page object
 * per OI type, taken from OiPageLayoutFor: its formula, its fields, its note and the slot pairs
 * that must differ. The other is an object mapping each storing rate to the interval values
 * AllowedIntervals gives it. Every helper closes what it opens, so callers can nest its object or
 * element inside an open array. Bilingual texts are written as objects with "ja" and "en" keys.
 */
#include "api/settings_schema_rules.h"

#include <string>

#include "json/json.h"
#include "settings_rules/oi_function_layouts.h"
#include "settings_rules/trend_intervals.h"

namespace vantrel {
namespace {

void AddLanguages(CJson& json, const Text& text) {
    json.AddString("ja", text.ja);
    json.AddString("en", text.en);
}

// {"ja":..,"en":..}
void AddText(CJson& json, std::string_view name, const Text& text) {
    json.OpenObject(name);
    AddLanguages(json, text);
    json.CloseObject();
}

// Layouts leave a text out with an empty Text; so does the answer.
void AddTextIfAny(CJson& json, std::string_view name, const Text& text) {
    if (text.en)
        AddText(json, name, text);
}

// The operand a page starts from, with the keys of /settings.json.
void AddOperand(CJson& json, std::string_view name, const OiOperand& operand) {
    json.OpenObject(name);
    json.AddInt("CH_TYPE", static_cast<int32_t>(operand.CH_TYPE));
    json.AddInt("CH_NO", operand.CH_NO);
    json.AddReal("CONST", operand.CONST);
    json.CloseObject();
}

// "items" and "values" run in parallel: element i of "values" is ChoiceValue(i) for item i, so the
// browser maps a picked name to its stored number by position. "channelValue" is written only when
// the field sets one.
void AddChoices(CJson& json, const OiPageField& field) {
    json.OpenArray("items");
    for (const Text& item : field.items) {
        json.OpenElement();
        AddLanguages(json, item);
        json.CloseObject();
    }
    json.CloseArray();
    json.OpenArray("values");
    for (size_t i = 0; i < field.items.size(); ++i)
        json.AddIntElement(field.ChoiceValue(i));
    json.CloseArray();
    if (field.channelValue)
        json.AddInt("channelValue", *field.channelValue);
}

void AddField(CJson& json, const OiPageField& field) {
    json.OpenElement();
    json.AddString("kind", to_string(field.kind));
    AddText(json, "label", field.label);
    json.AddString("slot", SlotName(field.slot));
    AddOperand(json, "initial", field.initial);
    AddText(json, "message", field.Message());
    AddTextIfAny(json, "unit", field.unit);
    // Only Choice fields get lists and only Integer and Number fields get "min" and "max" (as
    // reals); the operand kinds carry just the common keys written above.
    switch (field.kind) {
        case FieldKind::Choice:
            AddChoices(json, field);
            break;
        case FieldKind::Integer:
        case FieldKind::Number:
            json.AddReal("min", field.minimum);
            json.AddReal("max", field.maximum);
            break;
        case FieldKind::Operand:
        case FieldKind::AiOiOperand:
            break;
    }
    json.CloseObject();
}

void AddRule(CJson& json, const DistinctRule& rule) {
    json.OpenElement();
    json.AddString("first", SlotName(rule.first));
    json.AddString("second", SlotName(rule.second));
    AddText(json, "message", rule.message);
    json.CloseObject();
}

}  // namespace

void AddOiFunctionPages(CJson& json) {
    json.OpenArray("oiFunctions");
    // The loop covers every enumeration name in order, so a page's array index equals its OI
    // type's number: type 5 is element 5.
    for (size_t type = 0; type < EnumNames<OiType>().size(); ++type) {
        const OiPageLayout& layout = OiPageLayoutFor(static_cast<OiType>(type));
        json.OpenElement();
        AddTextIfAny(json, "formula", layout.formula);
        json.OpenArray("fields");
        for (const OiPageField& field : layout.fields)
            AddField(json, field);
        json.CloseArray();
        AddTextIfAny(json, "note", layout.note);
        json.OpenArray("rules");
        for (const DistinctRule& rule : layout.rules)
            AddRule(json, rule);
        json.CloseArray();
        json.CloseObject();
    }
    json.CloseArray();
}

void AddTrendIntervals(CJson& json) {
    json.OpenObject("trendIntervals");
    for (size_t speed = 0; speed < EnumNames<RecordSpeed>().size(); ++speed) {
        // JSON object keys must be text, so each storing rate is keyed by its number in decimal,
        // e.g. "0", "1".
        json.OpenArray(std::to_string(speed));
        for (FileSpan span : AllowedIntervals(static_cast<RecordSpeed>(speed)))
            json.AddIntElement(static_cast<int32_t>(span));
        json.CloseArray();
    }
    json.CloseObject();
}

}  // namespace vantrel
