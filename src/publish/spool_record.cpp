/*
 * Builds and checks spool records. The header's raw bytes are followed by the topic and the
 * payload, and a CRC covers the header fields after the crc field plus the body. Encoding computes
 * the CRC before copying the header out. Decoding checks the header's sanity, then that the whole
 * body is there, then the CRC, and fills the message only when all three pass.
 */
#include "publish/spool_record.h"

#include <cstring>

#include "config/crc32.h"

namespace vantrel {
namespace {

// The CRC starts after the crc field.
constexpr size_t kCrcStart = offsetof(SpoolRecordHeader, topicBytes);

uint32_t RecordCrc(const SpoolRecordHeader& header, std::string_view body) {
    CCrc32 crc;
    // The range starts at topicBytes, so magic and the crc field itself stay outside the checksum.
    crc.Bytes(reinterpret_cast<const char*>(&header) + kCrcStart, kSpoolHeaderBytes - kCrcStart);
    crc.Bytes(body.data(), body.size());
    return crc.Value();
}

}  // namespace

std::string EncodeSpoolRecord(const SpoolMessage& message) {
    SpoolRecordHeader header{};
    header.magic = kSpoolRecordMagic;
    header.topicBytes = static_cast<uint32_t>(message.topic.size());
    header.payloadBytes = static_cast<uint32_t>(message.payload.size());
    header.firstSeq = message.firstSeq;
    header.lastSeq = message.lastSeq;
    header.spooledMs = message.spooledMs;
    const std::string body = message.topic + message.payload;
    // The crc field is still 0 here, but it lies outside the checksummed range, so its value does
    // not matter.
    header.crc = RecordCrc(header, body);
    std::string record(kSpoolHeaderBytes, '\0');
    std::memcpy(record.data(), &header, kSpoolHeaderBytes);
    return record + body;
}

SpoolRecordCheck DecodeSpoolRecord(std::string_view data, SpoolMessage& message, size_t& length) {
    if (data.size() < kSpoolHeaderBytes) {
        return SpoolRecordCheck::NeedMore;
    }
    SpoolRecordHeader header;
    std::memcpy(&header, data.data(), kSpoolHeaderBytes);
    // Invalid is decided before waiting for more bytes, so a damaged header claiming a huge body
    // is rejected rather than waited on. The payload limit subtracts topicBytes only after
    // topicBytes was checked, so the subtraction cannot wrap.
    if (header.magic != kSpoolRecordMagic || header.topicBytes > kMaxSpoolBodyBytes ||
        header.payloadBytes > kMaxSpoolBodyBytes - header.topicBytes || header.firstSeq == 0 ||
        header.lastSeq < header.firstSeq) {
        return SpoolRecordCheck::Invalid;
    }
    const size_t bodyBytes = size_t{header.topicBytes} + header.payloadBytes;
    // data holds at least a header here, so this cannot wrap. Example: with a 40-byte header, 50
    // bytes of data and a 5-byte topic plus 10-byte payload, only 10 of 15 body bytes are present,
    // so the result is NeedMore.
    if (data.size() - kSpoolHeaderBytes < bodyBytes) {
        return SpoolRecordCheck::NeedMore;
    }
    const std::string_view body = data.substr(kSpoolHeaderBytes, bodyBytes);
    if (RecordCrc(header, body) != header.crc) {
        return SpoolRecordCheck::Invalid;
    }
    message.topic = body.substr(0, header.topicBytes);
    message.payload = body.substr(header.topicBytes);
    message.firstSeq = header.firstSeq;
    message.lastSeq = header.lastSeq;
    message.spooledMs = header.spooledMs;
    length = kSpoolHeaderBytes + bodyBytes;
    return SpoolRecordCheck::Valid;
}

}  // namespace vantrel
