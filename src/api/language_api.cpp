/*
 * Handles POST /settings_language.json: ReadLanguage accepts only a short body of one "language"
 * member holding "ja" or "en", and SettingsLanguageJson then stores that language, logs it if it
 * changed, and answers with the code now in force.
 */
#include "api/language_api.h"

#include <rapidjson/document.h>

#include "api/post_answer_json.h"
#include "api/web_change_log.h"
#include "storage/log.h"
#include "storage/user_profile.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

constexpr int kBadRequest = 400;
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
// The body is one short member.
constexpr size_t kMaxLanguageBody = 256;

// The code a body {"language":"ja"|"en"} names; false with the answer that refuses anything else.
bool ReadLanguage(std::string_view body, UiLanguage& language, PostAnswer& answer) {
    rapidjson::Document document;
    // Oversized bodies are not parsed; the size is tested again below so they meet the same fault
    // as malformed ones.
    if (body.size() <= kMaxLanguageBody)
        document.Parse<kParseFlags>(body.data(), body.size());
    const rapidjson::Value key(rapidjson::StringRef(kLanguageKey.data(), kLanguageKey.size()));
    if (body.size() > kMaxLanguageBody || document.HasParseError() || !document.IsObject() ||
        document.MemberCount() != 1 || !document.HasMember(key)) {
        AnswerFault(answer, kBadRequest, "", R"(a JSON object {"language":"ja"} or "en" expected)");
        return false;
    }
    const rapidjson::Value& code = document[key];
    // A value that is not a string becomes empty text, so the code check below refuses it with the
    // field named.
    const std::string_view text =
        code.IsString() ? std::string_view(code.GetString(), code.GetStringLength()) : "";
    if (text != to_string(UiLanguage::Japanese) && text != to_string(UiLanguage::English)) {
        AnswerFault(answer, kBadRequest, kLanguageKey, R"("ja" or "en" expected)");
        return false;
    }
    language = LanguageFromCode(text);
    return true;
}

void SettingsLanguageJson(const PostContext& context, const char* /*request*/,
                          std::string_view body, PostAnswer& answer, void* /*owner*/) {
    UiLanguage language = UiLanguage::Japanese;
    if (!ReadLanguage(body, language, answer))
        return;
    // The comparison is made before storing so only a real change is logged; the language is
    // stored even when unchanged.
    const bool changed = language != UserLanguage();
    const bool stored = StoreUserLanguage(language);
    // The log entry is written whether or not the profile write succeeds.
    if (changed)
        Log(WebChangePrefix(kSettingsLogArea, context) + std::string(kLanguageKey) + " = \"" +
            std::string(to_string(language)) + "\"");
    if (!stored) {
        AnswerFault(answer, 200, "",
                    "The language is in force until the recorder ends: its profile could not be "
                    "written (see Log.txt).");
        return;
    }
    // The answer echoes the stored code, e.g. {"ok":true,"language":"en"}.
    AnswerOk(answer, kLanguageKey, to_string(language));
}

}  // namespace

void RegisterLanguageApi(CRamfile& routes) {
    routes.AddAnswerPost("/settings_language.json", nullptr, SettingsLanguageJson);
}

}  // namespace vantrel
