/*
 * Builds settings_schema.json from a record set to its defaults: CSchemaWriter walks it and writes
 * one object per field, keyed by its path, with its type, limits, default and the dialogs' labels
 * in Japanese and English. The answer then adds the two unit model lists, the serial ports found
 * with a path, and the output of AddOiFunctionPages and AddTrendIntervals. The handler ignores its
 * owner pointer, and the route is registered with nullptr.
 */
#include "api/settings_schema_api.h"

#include <array>
#include <limits>
#include <memory>
#include <span>

#include "api/settings_json.h"
#include "api/settings_path.h"
#include "api/settings_schema_rules.h"
#include "config/config_schema.h"
#include "config/settings_text.h"
#include "io/com_port_enumerator.h"
#include "json/json.h"
#include "settings_rules/field_texts.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

// This order sets the order of the per-language members and arrays.
constexpr std::array<UiLanguage, 2> kLanguages{UiLanguage::Japanese, UiLanguage::English};

// "ja" and "en" members of the open object.
void AddBothLanguages(CJson& json, const Text& text) {
    for (const UiLanguage language : kLanguages)
        json.AddString(to_string(language), InLanguage(text, language));
}

// What the dialogs show for a field: its label and a list's item names.
void AddFieldTexts(CJson& json, const FieldText& field) {
    // The label object is written only when a Japanese label exists; the English one is then added
    // even if empty.
    if (const std::string japanese = FullLabel(field, UiLanguage::Japanese); !japanese.empty()) {
        json.OpenObject("label");
        json.AddString(to_string(UiLanguage::Japanese), japanese);
        json.AddString(to_string(UiLanguage::English), FullLabel(field, UiLanguage::English));
        json.CloseObject();
    }
    // A field without a choices function gets no "labels" object.
    if (field.choices == nullptr)
        return;
    json.OpenObject("labels");
    for (const UiLanguage language : kLanguages) {
        json.OpenArray(to_string(language));
        for (const Text& item : field.choices())
            json.AddElement(InLanguage(item, language));
        json.CloseArray();
    }
    json.CloseObject();
}

// A unit model list, indexed by the MACHINE value.
void AddModels(CJson& json, std::string_view name, std::span<const Text> models) {
    json.OpenArray(name);
    for (const Text& model : models) {
        json.OpenElement();
        AddBothLanguages(json, model);
        json.CloseObject();
    }
    json.CloseArray();
}

// One entry per field of the schema, a list's entries standing as one ("*"), with the default
// of its first entry.
class CSchemaWriter {
  public:
    explicit CSchemaWriter(CJson& json) : json_(json) {}

    bool Enter(std::string_view name, CheckFeed = {}) {
        path_.Push(name);
        return true;
    }
    void Leave() { path_.Pop(); }

    // The body runs once with index 0 under "*", so "CFG_AI.AI.*.NAME" stands for every entry and
    // its default is entry 0's; the count is ignored.
    template <typename F>
    void Each(std::string_view base, int, F body) {
        path_.Push(base);
        path_.Push("*");
        body(0);
        path_.Pop();
        path_.Pop();
    }

    void U16(std::string_view name, uint16_t value, Range range, CheckImage = {}) {
        Integer<uint16_t>(name, value, range);
    }
    void I16(std::string_view name, int16_t value, Range range) {
        Integer<int16_t>(name, value, range);
    }
    void U32(std::string_view name, uint32_t value, Range range) {
        Integer<uint32_t>(name, value, range);
    }

    void F64(std::string_view name, double value) {
        Open(name, "real");
        json_.AddReal("min", -schema::kValueLimit);
        json_.AddReal("max", schema::kValueLimit);
        json_.AddReal("default", value);
        json_.CloseObject();
    }

    // The names are listed in index order, so a "default" index and the indexes the reader accepts
    // both point into this array.
    template <typename E>
    void Enum(std::string_view name, E value) {
        Open(name, "enum");
        json_.AddInt("default", static_cast<int32_t>(value));
        json_.OpenArray("names");
        for (std::string_view text : EnumNames<E>())
            json_.AddElement(text);
        json_.CloseArray();
        json_.CloseObject();
    }

    // maxBytes is N-1, the same limit the reader applies.
    template <size_t N>
    void Text(std::string_view name, const char (&field)[N]) {
        Open(name, "text");
        json_.AddInt("maxBytes", static_cast<int32_t>(N - 1));
        const bool secret = name == kPasswordField && path_.Innermost() == kWebSection;
        json_.AddString("default", secret ? std::string_view() : TextOf(field));
        json_.CloseObject();
    }

  private:
    // The object stays open for the caller to fill and close; field texts are looked up by the
    // same path, "*" included.
    void Open(std::string_view name, std::string_view type) {
        key_ = path_.Of(name);
        json_.OpenObject(key_);
        json_.AddString("type", type);
        if (const FieldText* texts = FindFieldText(key_))
            AddFieldTexts(json_, *texts);
    }

    // Every field's values fit in either of these.
    void AddWhole(std::string_view name, int64_t value) {
        if (value < 0)
            json_.AddInt(name, static_cast<int32_t>(value));
        else
            json_.AddUInt64(name, static_cast<uint64_t>(value));
    }

    // The clamp matches the reader's, so "min", "max" and "range" agree with the reader's
    // out-of-range message: Range 0-100000 on a uint16_t gives max 65535 and "(0-65535)".
    template <typename T>
    void Integer(std::string_view name, T value, Range range) {
        const int64_t lower = std::max<int64_t>(range.lower, std::numeric_limits<T>::min());
        const int64_t upper = std::min<int64_t>(range.upper, std::numeric_limits<T>::max());
        Open(name, "int");
        AddWhole("min", lower);
        AddWhole("max", upper);
        AddWhole("default", value);
        json_.AddString("range", RangeLabel(lower, upper));
        json_.CloseObject();
    }

    CJson& json_;
    CSettingsPath path_;
    std::string key_;  // the current entry's name, kept alive while the writer uses it
};

}  // namespace

int32_t SettingsSchemaJson(const char*, char* buffer, int32_t capacity, void*) {
    // The record exists only to provide defaults for the walk.
    const auto defaults = std::make_unique<RecorderSettings>();
    SetDefaults(*defaults);
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenObject("fields");
    CSchemaWriter writer(json);
    VisitConfigTree(writer, *defaults);
    json.CloseObject();
    AddModels(json, "usbModels", UsbModelChoices());
    AddModels(json, "lanModels", LanModelChoices());
    json.OpenArray("comPorts");
    const CCOMPortEnumerator ports;
    // Ports without a path are left out; "number" is the entry's index plus one.
    for (const auto& [index, entry] : ports.Entries()) {
        if (entry.path.empty())
            continue;
        json.OpenElement();
        json.AddInt("number", index + 1);
        json.AddString("name", entry.name);
        json.AddString("path", entry.path);
        json.AddString("description", entry.description);
        json.CloseObject();
    }
    json.CloseArray();
    AddOiFunctionPages(json);
    AddTrendIntervals(json);
    return json.End();
}

void RegisterSettingsSchemaApi(CRamfile& routes) {
    routes.AddGet("/settings_schema.json", nullptr, SettingsSchemaJson);
}

}  // namespace vantrel
