#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "report/report_channel.h"
#include "report/report_period.h"

namespace vantrel {

// The state file of one report: a fixed little-endian image that lets a report survive a
// restart as long as the report settings are unchanged.
inline constexpr size_t kReportStateBytes = 149656;
inline constexpr uint32_t kReportStateMagic = 0x5A5A0001;
inline constexpr size_t kReportStateChannels = 16;

// What a state file holds besides the channels' cells and summaries.
struct ReportStateHead {
    uint32_t checkReport = 0;
    int32_t rows = 0;
    int32_t splitCounter = 0;
    RowTimes rowTimes{};
};

enum class ReportStateResult : int32_t {
    Ok,
    WrongSize,
    WrongMagic,
    WrongCrc,
    OtherSettings,
    Damaged
};

std::string_view to_string(ReportStateResult result);

// The image of a report, CRC-32 included.
std::vector<uint8_t> EncodeReportState(const ReportStateHead& head,
                                       std::span<const ReportChannel> channels);

// Restores head and the channels' cells, summaries and counts from an image made with the
// settings whose checkReport is given. Nothing is changed unless the result is Ok. Restored
// numbers take each channel's places; rows must fit rowCapacity.
ReportStateResult DecodeReportState(std::span<const uint8_t> image, uint32_t checkReport,
                                    int32_t rowCapacity, ReportStateHead& head,
                                    std::span<ReportChannel> channels);

}  // namespace vantrel
