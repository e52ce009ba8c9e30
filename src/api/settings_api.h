#pragma once

#include <cstdint>
#include <string_view>

#include "web/post_context.h"

namespace vantrel {

class CConfigBase;
class CRamfile;

// The settings of the recorder over HTTP (docs/settings-api.md): GET /settings.json and
// /settings_schema.json, POST /settings_check.json and /settings_apply.json. An apply saves
// only settings that pass the dialogs' checks and only while the settings in force are still
// those the client read; each applied change is logged with the client's address.
void RegisterSettingsApi(CRamfile& routes, CConfigBase& config);

int32_t SettingsJson(const char* request, char* buffer, int32_t capacity, void* owner);
void SettingsCheckJson(const PostContext& context, const char* request, std::string_view body,
                       PostAnswer& answer, void* owner);
void SettingsApplyJson(const PostContext& context, const char* request, std::string_view body,
                       PostAnswer& answer, void* owner);

// Log.txt lines of one applied change: at most this many fields, then a count of the rest, so
// that a whole new record does not flood the log.
inline constexpr size_t kLoggedFieldsLimit = 40;

}  // namespace vantrel
