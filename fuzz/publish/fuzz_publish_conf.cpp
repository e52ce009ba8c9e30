// Feeds arbitrary bytes to the publish.conf reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "publish/publish_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vantrel::PublishSettings settings;
    std::string error;
    if (!vantrel::ParsePublishSettings(std::string_view(reinterpret_cast<const char*>(data), size),
                                       settings, error)) {
        if (error.empty()) {
            __builtin_trap();  // a refused file always says why
        }
        return 0;
    }
    [[maybe_unused]] const std::string fault = vantrel::PublishSettingsFault(settings);
    return 0;
}
