// Feeds arbitrary bytes to the MQTT payload reader: it must refuse or accept without crashing,
// and whatever it accepts must be consistent (values match the channels, seq and ts valid).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "collect/iso_time.h"
#include "collect/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vantrel::Payload payload;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (vantrel::ParsePayload(text, payload) != vantrel::PayloadError::None) {
        return 0;
    }
    for (const auto& sample : payload.samples) {
        if (sample.values.size() != payload.channels.size() || sample.seq < 1 ||
            !vantrel::IsUtcTimestamp(sample.ts)) {
            std::abort();
        }
    }
    if (payload.ItemCount() == 0) {
        std::abort();
    }
    return 0;
}
