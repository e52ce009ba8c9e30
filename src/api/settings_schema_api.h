#pragma once

#include <cstdint>

namespace vantrel {

class CRamfile;

// GET /settings_schema.json: input hints for the browser's settings page (docs/settings-api.md):
// every field's type, range and default, an enumeration's names, the serial ports the
// recorder sees, the OI function pages and the intervals each storing rate allows.
void RegisterSettingsSchemaApi(CRamfile& routes);

int32_t SettingsSchemaJson(const char* request, char* buffer, int32_t capacity, void* owner);

}  // namespace vantrel
