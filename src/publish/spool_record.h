#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// One message of the spool as it lies in a segment file: a fixed header, then the topic and
// the payload. The CRC covers the header after it and the body, so a record cut off by a kill
// or filled with stale bytes is recognised and the segment is cut before it.
struct SpoolRecordHeader {
    uint32_t magic;
    uint32_t crc;
    uint32_t topicBytes;
    uint32_t payloadBytes;
    uint64_t firstSeq;
    uint64_t lastSeq;
    int64_t spooledMs;  // UTC milliseconds since 1970 when the record was written
};

inline constexpr uint32_t kSpoolRecordMagic = 0x4C4F5053;  // "SPOL"
inline constexpr size_t kSpoolHeaderBytes = sizeof(SpoolRecordHeader);
// Larger than any message the recorder builds; a header claiming more is damage.
inline constexpr uint32_t kMaxSpoolBodyBytes = 16 * 1024 * 1024;

struct SpoolMessage {
    std::string topic;
    std::string payload;
    uint64_t firstSeq = 0;
    uint64_t lastSeq = 0;
    int64_t spooledMs = 0;
};

// The record's bytes: header, topic, payload.
std::string EncodeSpoolRecord(const SpoolMessage& message);

enum class SpoolRecordCheck { Valid, Invalid, NeedMore };

// Checks the bytes at the start of data. Valid: message is filled and length is the record's
// size. NeedMore: data ends inside a record that looked sound so far.
SpoolRecordCheck DecodeSpoolRecord(std::string_view data, SpoolMessage& message, size_t& length);

}  // namespace vantrel
