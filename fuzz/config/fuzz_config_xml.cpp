// Feeds arbitrary bytes to the config.xml reader as the start-up load would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "config/config_xml_reader.h"
#include "config/recorder_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto defaults = vantrel::MakeDefaultSettings();
    auto settings = std::make_unique<vantrel::RecorderSettings>(*defaults);
    vantrel::ConfigDetail detail;
    const uint32_t flags =
        vantrel::LoadConfigXml(*settings, reinterpret_cast<const char*>(data), size, detail);
    // Every text field stays terminated, whatever the file held.
    if ((flags & vantrel::kConfigInvalid) == 0)
        vantrel::ComputeCheckValues(*settings);
    if ((flags & vantrel::kConfigInvalid) != 0 && detail.faults.empty())
        __builtin_trap();  // a refused file always says why
    // The detail lines are formed from whatever bytes the file held.
    [[maybe_unused]] const std::string lines = detail.Lines() + detail.Summary();
    return 0;
}
