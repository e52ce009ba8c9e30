// Feeds arbitrary bytes to the spool's record reader as a segment file found at start-up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "publish/spool_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    vantrel::SpoolMessage message;
    size_t length = 0;
    while (vantrel::DecodeSpoolRecord(rest, message, length) == vantrel::SpoolRecordCheck::Valid) {
        // A record taken is exactly the bytes it would be written as.
        if (length == 0 || length > rest.size() ||
            vantrel::EncodeSpoolRecord(message) != rest.substr(0, length) ||
            message.lastSeq < message.firstSeq) {
            __builtin_trap();
        }
        rest.remove_prefix(length);
    }
    return 0;
}
