/*
 * Two visitors walk the record through VisitConfigTree: CJsonSettingsWriter writes it as nested
 * JSON objects and arrays, and CSettingsFlattener lists each field's path and value as text. Both
 * track their position with CSettingsPath, which tells them whether they are at the web password,
 * whose value neither writes out. The free functions turn element paths, ranges and check values
 * into the text forms the JSON answers and messages use.
 */
#include <charconv>
#include <cstdio>

#include "api/settings_json.h"
#include "api/settings_path.h"
#include "config/config_schema.h"
#include "config/settings_text.h"
#include "json/json.h"

namespace vantrel {
namespace {

// Innermost is the latest container pushed, so this matches only the PASSWORD field directly
// inside CFG_WEB.
bool IsPassword(const CSettingsPath& path, std::string_view name) {
    return name == kPasswordField && path.Innermost() == kWebSection;
}

// Writes the schema's tree into an open JSON object; the root element becomes the object
// `rootName`.
class CJsonSettingsWriter {
  public:
    CJsonSettingsWriter(CJson& json, std::string_view rootName) : json_(json), root_(rootName) {}

    // The root element is opened under `rootName` instead of its own name, but is still pushed so
    // the path stays in step with the tree.
    bool Enter(std::string_view name, CheckFeed = {}) {
        json_.OpenObject(path_.AtRoot() ? root_ : name);
        path_.Push(name);
        return true;
    }
    void Leave() {
        json_.CloseObject();
        path_.Pop();
    }

    // Each entry is an unnamed object in the array; only `base` is pushed, because this writer
    // uses the path only to find the password.
    template <typename F>
    void Each(std::string_view base, int count, F body) {
        json_.OpenArray(base);
        for (int i = 0; i < count; ++i) {
            json_.OpenElement();
            path_.Push(base);
            body(i);
            path_.Pop();
            json_.CloseObject();
        }
        json_.CloseArray();
    }

    // The range is ignored: values are written as stored, even when outside it.
    void U16(std::string_view name, uint16_t value, Range, CheckImage = {}) {
        json_.AddUInt(name, value);
    }
    void I16(std::string_view name, int16_t value, Range) { json_.AddInt(name, value); }
    void U32(std::string_view name, uint32_t value, Range) { json_.AddUInt(name, value); }
    void F64(std::string_view name, double value) { json_.AddReal(name, value); }

    // Written as its index, which ReadSettingsChange accepts back.
    template <typename E>
    void Enum(std::string_view name, E value) {
        json_.AddInt(name, static_cast<int32_t>(value));
    }

    // The flag is true when the first byte is not zero, so a set password is reported without its
    // text.
    template <size_t N>
    void Text(std::string_view name, const char (&field)[N]) {
        if (IsPassword(path_, name)) {
            json_.AddString(name, "");
            json_.AddBool(kPasswordSetKey, field[0] != 0);
            return;
        }
        json_.AddString(name, TextOf(field));
    }

  private:
    CJson& json_;
    std::string_view root_;
    CSettingsPath path_;
};

// Lists every field with its path and its value as text.
class CSettingsFlattener {
  public:
    explicit CSettingsFlattener(std::vector<SettingsField>& fields) : fields_(fields) {}

    bool Enter(std::string_view name, CheckFeed = {}) {
        path_.Push(name);
        return true;
    }
    void Leave() { path_.Pop(); }

    // Base and index are pushed as two steps, so paths read like the reader's, e.g.
    // "CFG_AI.AI.0.NAME".
    template <typename F>
    void Each(std::string_view base, int count, F body) {
        path_.Push(base);
        for (int i = 0; i < count; ++i) {
            path_.Push(std::to_string(i));
            body(i);
            path_.Pop();
        }
        path_.Pop();
    }

    void U16(std::string_view name, uint16_t value, Range, CheckImage = {}) {
        Add(name, std::to_string(value));
    }
    void I16(std::string_view name, int16_t value, Range) { Add(name, std::to_string(value)); }
    void U32(std::string_view name, uint32_t value, Range) { Add(name, std::to_string(value)); }

    // to_chars with no format gives the shortest text that reads back as the same double, which
    // fits in 32 bytes.
    void F64(std::string_view name, double value) {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value);
        Add(name, std::string(text, result.ptr));
    }

    // Logged by name, not by index.
    template <typename E>
    void Enum(std::string_view name, E value) {
        Add(name, std::string(EnumName(value)));
    }

    // Texts are quoted so an empty text shows as "". The password's value is always empty, so it
    // never differs between two records and is never logged as a changed field.
    template <size_t N>
    void Text(std::string_view name, const char (&field)[N]) {
        if (IsPassword(path_, name)) {
            Add(name, "");
            return;
        }
        Add(name, "\"" + std::string(TextOf(field)) + "\"");
    }

  private:
    void Add(std::string_view name, std::string value) {
        fields_.push_back({path_.Of(name), std::move(value)});
    }

    std::vector<SettingsField>& fields_;
    CSettingsPath path_;
};

}  // namespace

void AddSettingsObject(CJson& json, std::string_view name, const RecorderSettings& settings) {
    CJsonSettingsWriter writer(json, name);
    VisitConfigTree(writer, settings);
}

std::vector<SettingsField> FlattenSettings(const RecorderSettings& settings) {
    std::vector<SettingsField> fields;
    CSettingsFlattener flattener(fields);
    VisitConfigTree(flattener, settings);
    return fields;
}

// Splits at '/' and splits trailing digits off each element as a step of their own: "AI0" gives
// "AI.0" and "ZONE1" gives "ZONE.1", while "LEVEL" stays whole. Empty input gives an empty path.
std::string PathOfElements(std::string_view elements) {
    std::string path;
    while (!elements.empty()) {
        const size_t end = elements.find('/');
        const std::string_view name = elements.substr(0, end);
        const size_t digits = name.find_last_not_of("0123456789") + 1;
        path += path.empty() ? "" : ".";
        path += name.substr(0, digits);
        if (digits > 0 && digits < name.size())
            path += "." + std::string(name.substr(digits));
        elements = end == std::string_view::npos ? std::string_view() : elements.substr(end + 1);
    }
    return path;
}

std::string RangeLabel(int64_t lower, int64_t upper) {
    return "(" + std::to_string(lower) + "-" + std::to_string(upper) + ")";
}

// Zero-padded to eight digits, e.g. 0xab gives "000000ab", matching the eight digits ReadCheck
// requires.
std::string CheckText(uint32_t check) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", check);
    return text;
}

}  // namespace vantrel
