/*
 * Builds each POST answer as JSON in a 4096-byte string, then moves that string into the
 * PostAnswer together with its status.
 */
#include "api/post_answer_json.h"

#include <array>

#include "json/json.h"

namespace vantrel {
namespace {

// Room for the members and a dialog message of a few hundred characters.
constexpr size_t kAnswerCapacity = 4096;

void Finish(PostAnswer& answer, int status, CJson& json, std::string& text) {
    const int32_t length = json.End();
    answer.status = status;
    // A negative length from End gives an empty body; otherwise the string is cut to the JSON
    // actually written.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    answer.body = std::move(text);
}

}  // namespace

void AnswerOk(PostAnswer& answer, std::string_view extraName, std::string_view extraText) {
    std::string text(kAnswerCapacity, '\0');
    CJson json(text.data(), static_cast<int32_t>(text.size()));
    json.Begin();
    json.AddBool("ok", true);
    if (!extraName.empty())
        json.AddString(extraName, extraText);
    Finish(answer, 200, json, text);
}

void AnswerFault(PostAnswer& answer, int status, std::string_view field, std::string_view message) {
    std::string text(kAnswerCapacity, '\0');
    CJson json(text.data(), static_cast<int32_t>(text.size()));
    json.Begin();
    json.AddBool("ok", false);
    if (!field.empty())
        json.AddString("field", field.substr(0, kAnswerCapacity / 4));
    json.AddString("message", message.substr(0, kAnswerCapacity / 2));
    Finish(answer, status, json, text);
}

}  // namespace vantrel
