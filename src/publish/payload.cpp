/*
 * Builds the JSON messages the publisher sends: samples, events and reports. Each starts with the
 * same header fields (version, recorder, kind), may add fixed content such as the channel list,
 * and ends with an items array, so everything before "items":[ is the header. Messages are written
 * through CJson into a 64 KiB buffer and trimmed to their length; one that did not fit comes out
 * empty. MergeItems joins two messages whose headers match byte for byte into one with both item
 * lists.
 */
#include "publish/payload.h"

#include <cstdio>
#include <limits>

#include "config/recorder_settings.h"
#include "json/json.h"
#include "record/record_data.h"
#include "report/report_frame.h"
#include "sample/civil_time.h"

namespace vantrel {
namespace {

// A samples message: the header with 36 channels of names and units, one item of 36 values.
constexpr int32_t kPayloadCapacity = 64 * 1024;
// Items come last, so a message is its header, the item list and this ending.
constexpr std::string_view kItemsOpen = "\"items\":[";
constexpr std::string_view kItemsClose = "]}";

// An id and name of a channel, as the 1-based texts users see.
void AddChannel(CJson& json, const char* kind, int n, std::string_view name,
                std::string_view unit) {
    // kind "AI" and n 0 give "AI1".
    char id[16];
    std::snprintf(id, sizeof id, "%s%d", kind, n + 1);
    json.OpenElement();
    json.AddString("id", id);
    json.AddString("name", name);
    json.AddString("unit", unit);
    json.CloseObject();
}

void OpenMessage(CJson& json, std::string_view recorder, PayloadKind kind) {
    json.Begin();
    json.AddInt("v", kPayloadVersion);
    json.AddString("recorder", recorder);
    json.AddString("kind", to_string(kind));
}

void OpenItem(CJson& json, uint64_t seq, int64_t utcMs) {
    json.OpenElement();
    json.AddUInt64("seq", seq);
    json.AddString("ts", IsoUtcText(utcMs));
}

std::string Finish(CJson& json, std::string& text) {
    const int32_t length = json.End();
    // End gives -1 on overflow, so the result is then an empty string.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

struct EventKindText {
    const char* channel;  // prefix of the 1-based channel name
    const char* type;
};

EventKindText EventText(uint32_t kind) {
    switch (kind) {
        case kEventAiZone:
            return {"AI", "ai_zone"};
        case kEventDiState:
            return {"DI", "di_state"};
        default:
            // Any other kind is shown as an OI zone.
            return {"OI", "oi_zone"};
    }
}

const char* ReportName(const ReportFrame& frame) {
    if (frame.Name() == "Day") {
        return "daily";
    }
    // Any frame not named Day or Month is labelled yearly.
    return frame.Name() == "Month" ? "monthly" : "yearly";
}

// The name and unit of the channel a report channel sums up.
void AddReportChannel(CJson& json, const RecorderSettings& settings, int n) {
    const ReportChannelSettings& source = settings.CFG_REP.CH[n];
    std::string_view name;
    // A source of another type, or one out of range, leaves name and unit empty.
    std::string_view unit;
    if (source.CH_TYPE == ReportSource::Ai && source.CH_NO < kAiCount) {
        name = settings.CFG_AI[source.CH_NO].NAME;
        unit = settings.CFG_AI[source.CH_NO].UNIT;
    } else if (source.CH_TYPE == ReportSource::Oi && source.CH_NO < kOiCount) {
        name = settings.CFG_OI[source.CH_NO].NAME;
        unit = settings.CFG_OI[source.CH_NO].UNIT;
    }
    AddChannel(json, "R", n, name, unit);
}

}  // namespace

std::string IsoUtcText(int64_t utcMs) {
    // Splits into whole seconds and a millisecond from 0 to 999, rounding down: -1 ms gives
    // seconds -1 and millisecond 999, where plain division would give 0 and -1.
    int64_t seconds = utcMs / 1000;
    int64_t millisecond = utcMs % 1000;
    if (millisecond < 0) {
        millisecond += 1000;
        --seconds;
    }
    const CalendarTime t = CalendarFromSeconds(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<int>(millisecond));
    return text;
}

std::string SamplesPayload(std::string_view recorder, const RecordData& record, int64_t utcMs,
                           uint64_t seq) {
    std::string text(kPayloadCapacity, '\0');
    CJson json(text.data(), kPayloadCapacity);
    OpenMessage(json, recorder, PayloadKind::Samples);
    const RecorderSettings& settings = *record.settings;
    json.OpenArray("channels");
    for (int n = 0; n < kAiCount; ++n) {
        AddChannel(json, "AI", n, settings.CFG_AI[n].NAME, settings.CFG_AI[n].UNIT);
    }
    for (int n = 0; n < kDiCount; ++n) {
        AddChannel(json, "DI", n, settings.CFG_DI[n].NAME, "");
    }
    for (int n = 0; n < kOiCount; ++n) {
        AddChannel(json, "OI", n, settings.CFG_OI[n].NAME, settings.CFG_OI[n].UNIT);
    }
    for (int n = 0; n < kDoCount; ++n) {
        AddChannel(json, "DO", n, settings.CFG_DO[n].NAME, "");
    }
    json.CloseArray();
    json.OpenArray("items");
    OpenItem(json, seq, utcMs);
    json.OpenArray("values");
    // Values follow the order of the channel list above; DI and DO states become 0 or 1.
    for (double value : record.ai) {
        json.AddRealElement(value);
    }
    for (uint8_t state : record.di) {
        json.AddIntElement(state != 0 ? 1 : 0);
    }
    for (double value : record.oi) {
        json.AddRealElement(value);
    }
    for (uint8_t state : record.doState) {
        json.AddIntElement(state != 0 ? 1 : 0);
    }
    json.CloseArray();
    json.CloseObject();
    json.CloseArray();
    return Finish(json, text);
}

std::string EventsPayload(std::string_view recorder, std::span<const RecordEvent> events,
                          int64_t utcMs, uint64_t firstSeq) {
    std::string text(kPayloadCapacity, '\0');
    CJson json(text.data(), kPayloadCapacity);
    OpenMessage(json, recorder, PayloadKind::Events);
    json.OpenArray("items");
    uint64_t seq = firstSeq;
    // All events carry one timestamp and consecutive sequence numbers: firstSeq 10 and three
    // events give 10, 11 and 12.
    for (const RecordEvent& event : events) {
        OpenItem(json, seq++, utcMs);
        const EventKindText kind = EventText(event.kind);
        char channel[16];
        // event.channel is 0-based: channel 4 of the DI kind gives "DI5".
        std::snprintf(channel, sizeof channel, "%s%d", kind.channel, event.channel + 1);
        json.AddString("channel", channel);
        json.AddString("type", kind.type);
        json.AddString("message", event.message);
        json.AddColor("colour", event.color);
        json.CloseObject();
    }
    json.CloseArray();
    return Finish(json, text);
}

std::string ReportPayload(std::string_view recorder, const ReportFrame& frame, int32_t row,
                          int64_t utcMs, int32_t biasMinutes, uint64_t seq) {
    std::string text(kPayloadCapacity, '\0');
    CJson json(text.data(), kPayloadCapacity);
    OpenMessage(json, recorder, PayloadKind::Reports);
    json.OpenArray("items");
    OpenItem(json, seq, utcMs);
    json.AddString("report", ReportName(frame));
    const RowTime& t = frame.Times()[static_cast<size_t>(row)];
    // A daily row is labelled with the hour it ends at; the others with their day or month.
    const int64_t hourStart = frame.Name() == "Day" ? t.hour - 1 : t.hour;
    const int64_t localSeconds =
        DaysFromCivil(t.year, t.month, t.day > 0 ? t.day : 1) * kSecondsPerDay + hourStart * 3600;
    // Adding the bias turns local time into UTC: a bias of -60 turns a local 10:00 into 09:00 UTC.
    const int64_t periodMs = (localSeconds + int64_t{biasMinutes} * 60) * 1000;
    json.AddString("period", IsoUtcText(periodMs));
    json.OpenArray("channels");
    const RecorderSettings* settings = frame.Settings();
    const std::span<const ReportChannel> channels = frame.Channels();
    // Without settings the channel list stays empty, while values are still written for every
    // channel.
    for (int n = 0; settings != nullptr && n < static_cast<int>(channels.size()); ++n) {
        AddReportChannel(json, *settings, n);
    }
    json.CloseArray();
    json.OpenArray("values");
    for (const ReportChannel& channel : channels) {
        const ReportCell& cell = channel.rows[static_cast<size_t>(row)];
        // Missing and error cells, and channels without a source, have no number: null.
        const bool number = cell.state == CellState::Number && channel.HasSource();
        // A value of 12345 with scale 100 gives 123.45; the NaN for other cells is written as
        // null.
        json.AddRealElement(number ? static_cast<double>(cell.number.value) / cell.number.scale
                                   : std::numeric_limits<double>::quiet_NaN());
    }
    json.CloseArray();
    json.CloseObject();
    json.CloseArray();
    return Finish(json, text);
}

// Appends next's items to message when both end in "]}", share the bytes up to and including
// "items":[, and next holds at least one byte of items: {h"items":[A]} and {h"items":[B]} become
// {h"items":[A,B]}. Otherwise message is left as it was.
bool MergeItems(std::string& message, std::string_view next) {
    const size_t open = message.find(kItemsOpen);
    if (open == std::string::npos || !message.ends_with(kItemsClose) ||
        !next.ends_with(kItemsClose)) {
        return false;
    }
    const size_t headerBytes = open + kItemsOpen.size();
    if (next.size() <= headerBytes + kItemsClose.size() ||
        next.substr(0, headerBytes) != std::string_view(message).substr(0, headerBytes)) {
        return false;
    }
    message.resize(message.size() - kItemsClose.size());
    message += ',';
    message.append(next.substr(headerBytes));
    return true;
}

}  // namespace vantrel
