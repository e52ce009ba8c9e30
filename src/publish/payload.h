#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "publish/payload_schema.h"

namespace vantrel {

class RecordData;
class ReportFrame;
struct RecordEvent;
struct RecorderSettings;

// Channels of a samples message: AI1..16, DI1..2, OI1..16, DO1..2.
inline constexpr int32_t kPublishedChannels = 36;

// "2026-12-14T00:00:00.100Z" for UTC milliseconds since 1970.
std::string IsoUtcText(int64_t utcMs);

// One samples message holding the record's values as item seq.
std::string SamplesPayload(std::string_view recorder, const RecordData& record, int64_t utcMs,
                           uint64_t seq);
// One events message holding the events as items seq, seq + 1, ...
std::string EventsPayload(std::string_view recorder, std::span<const RecordEvent> events,
                          int64_t utcMs, uint64_t firstSeq);

// One reports message holding row of the report as item seq. ts is when the row was stored;
// "period" is the start of the row's hour, day or month in local time, turned into UTC with the
// standard bias (UTC minus local standard time).
std::string ReportPayload(std::string_view recorder, const ReportFrame& frame, int32_t row,
                          int64_t utcMs, int32_t biasMinutes, uint64_t seq);

// Appends the items of next to message when both have the same header (recorder, kind and
// channels): several spooled messages then leave as one. False, message unchanged, otherwise.
bool MergeItems(std::string& message, std::string_view next);

}  // namespace vantrel
