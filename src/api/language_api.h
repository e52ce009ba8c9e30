#pragma once

#include <string_view>

namespace vantrel {

class CRamfile;

// The member that names the recorder's language ("ja" or "en") in GET /settings.json and in the
// body of POST /settings_language.json.
inline constexpr std::string_view kLanguageKey = "language";

// The recorder's language over HTTP (docs/settings-api.md): POST /settings_language.json
// {"language":"en"} does what the language dialog's OK does: switches the language of dialogs,
// reports and check messages at once and stores it in the profile. A change is logged with the
// client's address.
void RegisterLanguageApi(CRamfile& routes);

}  // namespace vantrel
