/*
 * Serializes a report head and up to 16 channels into a fixed 149656-byte little-endian image, and
 * restores them from it. Encoding zero-fills the image, writes the head, the row times and each
 * channel's 32 cells, four summaries and count, then stores a CRC-32 computed with the CRC field
 * taken as zero. Decoding checks size, magic, CRC and settings check in that order, then parses
 * into copies. It commits to the caller only when every channel parses.
 */
#include "report/report_state.h"

#include <algorithm>
#include <cstring>

#include "config/crc32.h"

namespace vantrel {
namespace {

// Image layout, offsets in bytes.
constexpr size_t kMagicAt = 0;
constexpr size_t kCrcAt = 4;
constexpr size_t kCheckAt = 8;
constexpr size_t kRowsAt = 12;
constexpr size_t kSplitAt = 16;
// Row times are 32 × 16 bytes, four 32-bit fields each, filling bytes 20..531. Bytes 532..535 stay
// zero before the channels.
constexpr size_t kRowTimesAt = 20;
constexpr size_t kChannelsAt = 536;
constexpr size_t kChannelBytes = 9320;
// A cell holds the state in 2 bytes at 0, the text in bytes 2..257 and the number at 264..287.
// Bytes 258..263 stay zero.
constexpr size_t kCellBytes = 288;
constexpr size_t kCellTextAt = 2;
constexpr size_t kCellTextBytes = 256;
constexpr size_t kCellNumberAt = 264;
// Within a stored number: places (4), zero (4), value (8), scale (4).
constexpr size_t kNumberValueAt = 8;
constexpr size_t kNumberScaleAt = 16;
constexpr size_t kNumberBytes = 24;
constexpr size_t kSummaryAt = kReportRowCapacity * kCellBytes;
constexpr size_t kCountAt = kSummaryAt + 4 * kNumberBytes;

// These asserts pin the layout: 536 + 16 × 9320 = 149656. Changing any offset or size breaks them.
// Changing the total would make every existing file read as WrongSize.
static_assert(kChannelsAt + kReportStateChannels * kChannelBytes == kReportStateBytes);
// The count sits at 32 × 288 + 4 × 24 = 9312 and takes 4 bytes. The channel's last 4 bytes stay
// zero.
static_assert(kCountAt + 8 == kChannelBytes);

void PutLe(uint8_t* at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        // Writes the low `width` bytes, least significant first.
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t GetLe(const uint8_t* at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    }
    return value;
}

int32_t GetI32(const uint8_t* at) {
    // Reading the 32-bit pattern back as signed restores negative values that were written through
    // uint32_t casts.
    return static_cast<int32_t>(GetLe(at, 4));
}

void PutNumber(uint8_t* at, const ReportNumber& number) {
    PutLe(at, static_cast<uint32_t>(number.places), 4);
    PutLe(at + kNumberValueAt, static_cast<uint64_t>(number.value), 8);
    PutLe(at + kNumberScaleAt, static_cast<uint32_t>(number.scale), 4);
}

bool GetNumber(const uint8_t* at, int32_t places, ReportNumber& number) {
    const int32_t stored = GetI32(at);
    // A stored number counts only if its places are 0..3 and its scale matches them. Its value is
    // then rescaled to the channel's places, so a value stored as 1234 at places 2 restores as
    // 12340 at places 3.
    if (stored < 0 || stored > kMaxReportPlaces ||
        GetI32(at + kNumberScaleAt) != ScaleOfPlaces(stored)) {
        return false;
    }
    number = Rescale(MakeReportNumber(stored, static_cast<int64_t>(GetLe(at + kNumberValueAt, 8))),
                     places);
    return true;
}

void PutChannel(uint8_t* at, const ReportChannel& channel) {
    for (int32_t row = 0; row < kReportRowCapacity; ++row) {
        const ReportCell& cell = channel.rows[row];
        uint8_t* image = at + row * kCellBytes;
        PutLe(image, static_cast<uint16_t>(cell.state), 2);
        // Text is cut to 255 bytes, so the zero-filled image always leaves a terminator after it.
        // Reading stops at 255 bytes too.
        const size_t length = std::min(cell.text.size(), kCellTextBytes - 1);
        std::memcpy(image + kCellTextAt, cell.text.data(), length);
        PutNumber(image + kCellNumberAt, cell.number);
    }
    // This order (average, maximum, minimum, sum) is part of the format and must match GetChannel.
    const ReportNumber* summary[] = {&channel.average, &channel.maximum, &channel.minimum,
                                     &channel.sum};
    for (size_t i = 0; i < 4; ++i) {
        PutNumber(at + kSummaryAt + i * kNumberBytes, *summary[i]);
    }
    PutLe(at + kCountAt, static_cast<uint32_t>(channel.count), 4);
}

bool GetChannel(const uint8_t* at, ReportChannel& channel) {
    for (int32_t row = 0; row < kReportRowCapacity; ++row) {
        ReportCell& cell = channel.rows[row];
        const uint8_t* image = at + row * kCellBytes;
        const auto state = static_cast<uint16_t>(GetLe(image, 2));
        // Any state above Text marks the image as damaged.
        if (state > static_cast<uint16_t>(CellState::Text)) {
            return false;
        }
        cell.state = static_cast<CellState>(state);
        const auto* text = reinterpret_cast<const char*>(image + kCellTextAt);
        cell.text.assign(text, strnlen(text, kCellTextBytes - 1));
        // Each channel's places must already be set, since restored numbers are rescaled to them.
        if (!GetNumber(image + kCellNumberAt, channel.places, cell.number)) {
            return false;
        }
    }
    ReportNumber* summary[] = {&channel.average, &channel.maximum, &channel.minimum, &channel.sum};
    for (size_t i = 0; i < 4; ++i) {
        if (!GetNumber(at + kSummaryAt + i * kNumberBytes, channel.places, *summary[i])) {
            return false;
        }
    }
    channel.count = GetI32(at + kCountAt);
    // A count outside 0..32 marks the image as damaged.
    return channel.count >= 0 && channel.count <= kReportRowCapacity;
}

uint32_t ImageCrc(std::span<const uint8_t> image) {
    CCrc32 crc;
    // The CRC covers bytes 0..3, a zero 32-bit value in place of the stored CRC, then bytes 8 to
    // the end. This gives the same value whether or not the CRC field is already filled.
    crc.Bytes(image.data(), kCrcAt);
    crc.U32(0);
    crc.Bytes(image.data() + kCheckAt, image.size() - kCheckAt);
    return crc.Value();
}

}  // namespace

std::string_view to_string(ReportStateResult result) {
    switch (result) {
        case ReportStateResult::Ok:
            return "ok";
        case ReportStateResult::WrongSize:
            return "wrong size";
        case ReportStateResult::WrongMagic:
            return "wrong magic";
        case ReportStateResult::WrongCrc:
            return "wrong CRC-32";
        case ReportStateResult::OtherSettings:
            return "other report settings";
        case ReportStateResult::Damaged:
            return "damaged";
    }
    return "unknown";
}

std::vector<uint8_t> EncodeReportState(const ReportStateHead& head,
                                       std::span<const ReportChannel> channels) {
    std::vector<uint8_t> image(kReportStateBytes, 0);
    PutLe(&image[kMagicAt], kReportStateMagic, 4);
    PutLe(&image[kCheckAt], head.checkReport, 4);
    PutLe(&image[kRowsAt], static_cast<uint32_t>(head.rows), 4);
    PutLe(&image[kSplitAt], static_cast<uint32_t>(head.splitCounter), 4);
    for (size_t row = 0; row < head.rowTimes.size(); ++row) {
        const RowTime& time = head.rowTimes[row];
        uint8_t* at = &image[kRowTimesAt + row * 16];
        PutLe(at, static_cast<uint32_t>(time.year), 4);
        PutLe(at + 4, static_cast<uint32_t>(time.month), 4);
        PutLe(at + 8, static_cast<uint32_t>(time.day), 4);
        PutLe(at + 12, static_cast<uint32_t>(time.hour), 4);
    }
    // Channels past the sixteenth are dropped. Fewer channels leave their slots zero.
    for (size_t i = 0; i < std::min(channels.size(), kReportStateChannels); ++i) {
        PutChannel(&image[kChannelsAt + i * kChannelBytes], channels[i]);
    }
    // The CRC is written last, after every other field.
    PutLe(&image[kCrcAt], ImageCrc(image), 4);
    return image;
}

ReportStateResult DecodeReportState(std::span<const uint8_t> image, uint32_t checkReport,
                                    int32_t rowCapacity, ReportStateHead& head,
                                    std::span<ReportChannel> channels) {
    if (image.size() != kReportStateBytes) {
        return ReportStateResult::WrongSize;
    }
    if (GetLe(&image[kMagicAt], 4) != kReportStateMagic) {
        return ReportStateResult::WrongMagic;
    }
    // The CRC is checked before the settings check, so a corrupted image reports WrongCrc rather
    // than OtherSettings.
    if (GetLe(&image[kCrcAt], 4) != ImageCrc(image)) {
        return ReportStateResult::WrongCrc;
    }
    if (GetLe(&image[kCheckAt], 4) != checkReport) {
        return ReportStateResult::OtherSettings;
    }
    ReportStateHead loaded;
    loaded.checkReport = checkReport;
    loaded.rows = GetI32(&image[kRowsAt]);
    loaded.splitCounter = GetI32(&image[kSplitAt]);
    // Row times are stored as-is; only rows and the split counter are range-checked here.
    if (loaded.rows < 0 || loaded.rows > rowCapacity || loaded.splitCounter < 0) {
        return ReportStateResult::Damaged;
    }
    for (size_t row = 0; row < loaded.rowTimes.size(); ++row) {
        const uint8_t* at = &image[kRowTimesAt + row * 16];
        loaded.rowTimes[row] = {GetI32(at), GetI32(at + 4), GetI32(at + 8), GetI32(at + 12)};
    }
    // Decoding into copies of the caller's channels keeps each channel's places and any fields the
    // image does not hold. It also leaves the caller's data untouched when a later channel fails.
    std::vector<ReportChannel> restored(channels.begin(), channels.end());
    for (size_t i = 0; i < std::min(restored.size(), kReportStateChannels); ++i) {
        if (!GetChannel(&image[kChannelsAt + i * kChannelBytes], restored[i])) {
            return ReportStateResult::Damaged;
        }
    }
    head = loaded;
    std::copy(restored.begin(), restored.end(), channels.begin());
    return ReportStateResult::Ok;
}

}  // namespace vantrel
