#include "api/settings_api.h"

#include <memory>
#include <optional>

#include "api/language_api.h"
#include "api/post_answer_json.h"
#include "api/settings_json.h"
#include "api/settings_path.h"
#include "api/web_change_log.h"
#include "api/web_port_check.h"
#include "config/config_base.h"
#include "json/json.h"
#include "settings_rules/settings_checks.h"
#include "settings_rules/trend_intervals.h"
#include "storage/log.h"
#include "storage/user_profile.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

constexpr int kBadRequest = 400;
constexpr int kConflict = 409;
// Log.txt lines of one applied change: at most this many fields, then a count of the rest, so
// that a whole new record does not flood the log.
constexpr size_t kLoggedFieldsLimit = 40;

// Reads a change body onto `edited` (a copy of the settings in force); false with the answer
// that refuses it. The interval is kept to those the storing rate allows, as the trend page's
// list keeps it.
bool ReadEdit(std::string_view body, RecorderSettings& edited, SettingsChange& change,
              PostAnswer& answer) {
    if (const auto fault = ReadSettingsChange(body, edited, change)) {
        AnswerFault(answer, kBadRequest, fault->field, fault->message);
        return false;
    }
    KeepIntervalAllowed(edited.CFG_REC);
    return true;
}

// The dialogs' rules first, for their messages; then what config.xml would refuse; then whether
// the web server could listen on a new port (base: the settings in force).
bool PassesRules(const RecorderSettings& base, const RecorderSettings& edited,
                 const SettingsChange& change, PostAnswer& answer) {
    if (const FaultResult fault = FirstSettingsFault(edited, UserLanguage())) {
        AnswerFault(answer, 200, PathOfElements(fault->field), fault->message);
        return false;
    }
    if (change.outOfRange) {
        AnswerFault(answer, kBadRequest, change.outOfRange->field, change.outOfRange->message);
        return false;
    }
    if (const FaultResult fault =
            NewWebPortFault(base.CFG_WEB.PORT, edited.CFG_WEB.PORT, UserLanguage())) {
        AnswerFault(answer, 200, PathOfElements(fault->field), fault->message);
        return false;
    }
    return true;
}

void LogChanges(const PostContext& context, const RecorderSettings& before,
                const RecorderSettings& after, bool passwordChanged) {
    const std::string prefix = WebChangePrefix(kSettingsLogArea, context);
    const std::vector<SettingsField> old = FlattenSettings(before);
    const std::vector<SettingsField> now = FlattenSettings(after);
    size_t changed = 0;
    for (size_t i = 0; i < now.size() && i < old.size(); ++i) {
        if (now[i].value == old[i].value)
            continue;
        if (++changed <= kLoggedFieldsLimit)
            Log(prefix + now[i].path + " = " + now[i].value);
    }
    if (changed > kLoggedFieldsLimit)
        Log(prefix + std::to_string(changed - kLoggedFieldsLimit) + " more fields changed");
    if (passwordChanged)
        Log(prefix + "password changed");
}

int32_t SettingsJson(const char*, char* buffer, int32_t capacity, void* owner) {
    const RecorderSettings& settings = *static_cast<CConfigBase*>(owner)->Current();
    CJson json(buffer, capacity);
    json.Begin();
    json.AddString(kCheckKey, CheckText(SettingsCheckValue(settings)));
    json.AddString(kLanguageKey, to_string(UserLanguage()));
    AddSettingsObject(json, kSettingsKey, settings);
    return json.End();
}

void SettingsCheckJson(const PostContext&, const char* /*request*/, std::string_view body,
                       PostAnswer& answer, void* owner) {
    const auto base = static_cast<CConfigBase*>(owner)->Current();
    auto edited = std::make_unique<RecorderSettings>(*base);
    SettingsChange change;
    if (ReadEdit(body, *edited, change, answer) && PassesRules(*base, *edited, change, answer))
        AnswerOk(answer);
}

void SettingsApplyJson(const PostContext& context, const char* /*request*/, std::string_view body,
                       PostAnswer& answer, void* owner) {
    CConfigBase& config = *static_cast<CConfigBase*>(owner);
    const auto base = std::make_unique<RecorderSettings>(*config.Current());
    auto edited = std::make_unique<RecorderSettings>(*base);
    SettingsChange change;
    if (!ReadEdit(body, *edited, change, answer))
        return;
    // A base with the client's check value is the record a successful save replaces, so the
    // log compares the right two records.
    if (SettingsCheckValue(*base) != change.check) {
        AnswerFault(answer, kConflict, "", to_string(ConfigSaveStatus::Conflict));
        return;
    }
    if (!PassesRules(*base, *edited, change, answer))
        return;
    const ConfigSaveResult saved = config.SaveIfCurrent(*edited, change.check);
    if (saved.status != ConfigSaveStatus::Saved) {
        const bool conflict = saved.status == ConfigSaveStatus::Conflict;
        AnswerFault(answer, conflict ? kConflict : 200, "", saved.reason);
        return;
    }
    LogChanges(context, *base, *edited, change.passwordChanged);
    AnswerOk(answer, kCheckKey, CheckText(SettingsCheckValue(*edited)));
}

}  // namespace

void RegisterSettingsApi(CRamfile& routes, CConfigBase& config) {
    routes.AddGet("/settings.json", &config, SettingsJson);
    routes.AddAnswerPost("/settings_check.json", &config, SettingsCheckJson);
    routes.AddAnswerPost("/settings_apply.json", &config, SettingsApplyJson);
}

}  // namespace vantrel
