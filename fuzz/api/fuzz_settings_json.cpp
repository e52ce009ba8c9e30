// Feeds arbitrary bytes to the settings change reader as POST /settings_apply.json would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "api/settings_json.h"
#include "config/recorder_settings.h"
#include "json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto defaults = vantrel::MakeDefaultSettings();
    auto settings = std::make_unique<vantrel::RecorderSettings>(*defaults);
    vantrel::SettingsChange change;
    const auto fault = vantrel::ReadSettingsChange(
        std::string_view(reinterpret_cast<const char*>(data), size), *settings, change);
    if (fault)
        return 0;
    // Whatever was taken is written back as a body the reader takes again.
    std::string text(1 << 20, '\0');
    vantrel::CJson json(text.data(), static_cast<int32_t>(text.size()));
    json.Begin();
    json.AddString("check", "00000000");
    vantrel::AddSettingsObject(json, "settings", *settings);
    const int32_t length = json.End();
    if (length < 0)
        __builtin_trap();
    auto again = std::make_unique<vantrel::RecorderSettings>(*defaults);
    vantrel::SettingsChange second;
    if (vantrel::ReadSettingsChange(std::string_view(text.data(), static_cast<size_t>(length)),
                                    *again, second))
        __builtin_trap();
    return 0;
}
