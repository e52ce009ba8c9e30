#pragma once

namespace vantrel {

class CConfigBase;
class CRamfile;

// The settings of the recorder over HTTP (docs/settings-api.md): GET /settings.json and
// /settings_schema.json, POST /settings_check.json and /settings_apply.json. An apply saves
// only settings that pass the dialogs' checks and only while the settings in force are still
// those the client read; each applied change is logged with the client's address.
void RegisterSettingsApi(CRamfile& routes, CConfigBase& config);

}  // namespace vantrel
