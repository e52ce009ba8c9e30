#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/recorder_settings.h"

namespace vantrel {

class CJson;

// The settings record as JSON: the element tree of config.xml below its root, containers as
// objects keyed by element names, numbered lists (AI0..AI15) as arrays under their base name,
// numbers as numbers, enumerations as their index, texts as strings. A field's path is its keys
// and array indexes joined by "." ("CFG_AI.AI.0.NAME").

inline constexpr std::string_view kSettingsKey = "settings";
inline constexpr std::string_view kCheckKey = "check";
// The web password never leaves the recorder: its field is written empty, beside a flag that
// tells whether one is set. An empty password read back keeps the current one.
inline constexpr std::string_view kWebSection = "CFG_WEB";
inline constexpr std::string_view kPasswordField = "PASSWORD";
inline constexpr std::string_view kPasswordSetKey = "password_set";
// A settings body is about 150 KB; anything far larger is not one.
inline constexpr size_t kMaxSettingsBody = 4 * 1024 * 1024;

// Adds the record as the object `name` of an open JSON object.
void AddSettingsObject(CJson& json, std::string_view name, const RecorderSettings& settings);

// Why a body was refused: the field's path (empty when the fault is not one field's) and what
// is wrong with it.
struct SettingsBodyFault {
    std::string field;
    std::string message;
};

// A change as the browser sends it: {"check":"<hex>","settings":{...}}.
struct SettingsChange {
    uint32_t check = 0;
    bool passwordChanged = false;
    // The first value taken although it lies outside its field's range in config.xml: the
    // dialogs' rules, which name such a value with their own message, come first.
    std::optional<SettingsBodyFault> outOfRange;
};

// Reads a change body onto `settings`, which holds the current record: fields left out keep
// their values, a list must keep all its entries. Refuses anything that is not such a body: bad
// JSON or UTF-8, an unknown key, a wrong type, a number its field cannot hold, an enumeration
// index without a name, a text over its length. On a fault `settings` may be partly changed.
std::optional<SettingsBodyFault> ReadSettingsChange(std::string_view body,
                                                    RecorderSettings& settings,
                                                    SettingsChange& change);

// One field of the record, as Log.txt shows a change of it.
struct SettingsField {
    std::string path;
    std::string value;
};
// Every field in tree order (the password's value left out).
std::vector<SettingsField> FlattenSettings(const RecorderSettings& settings);

// A whole-number range as the dialogs label it: "(0-5000)".
std::string RangeLabel(int64_t lower, int64_t upper);

// The check value as the JSON answers carry it: eight lower-case hexadecimal digits.
std::string CheckText(uint32_t check);

}  // namespace vantrel
