#include "api/alarm_ack_api.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "api/trend_api.h"
#include "json/json.h"
#include "storage/storage.h"
#include "storage/thread_annotations.h"
#include "storage/time_prefix.h"
#include "storage/utf8.h"
#include "trend/record_trend.h"
#include "trend/trend_channels.h"
#include "web/post_context.h"
#include "web/ramfile.h"

namespace vantrel {

namespace {

// A zone name of the settings is at most 24 bytes; since is empty or 17 digits.
constexpr size_t kMaxZoneBytes = 24;
constexpr size_t kSinceDigits = 17;
// kAckKeep lines of a few hundred bytes each; a larger file is not ours to read.
constexpr int64_t kMaxAckFileBytes = 1 << 20;

struct Ack {
    std::string channel;
    std::string zone;
    std::string since;
};

bool IsDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The alarm settings of a channel that has zones ("AI1".."AI16", "OI1".."OI16"); null for any
// other text.
const AlarmSettings* ChannelAlarm(const RecorderSettings& settings, std::string_view channel) {
    const struct {
        std::string_view kind;
        std::span<const AlarmSettings> alarms;
    } kinds[] = {{"AI", settings.ALARM.AI}, {"OI", settings.ALARM.OI}};
    for (const auto& [kind, alarms] : kinds) {
        for (size_t n = 1; n <= alarms.size() && channel.starts_with(kind); ++n) {
            if (channel.substr(kind.size()) == std::to_string(n)) {
                return &alarms[n - 1];
            }
        }
    }
    return nullptr;
}

// Whether the alarm panel can show the zone on the channel: one of the zones in use, by its
// name (a zone without a name is never shown).
bool IsShownZone(const RecorderSettings& settings, const Ack& ack) {
    const AlarmSettings* alarm = ChannelAlarm(settings, ack.channel);
    if (alarm == nullptr) {
        return false;
    }
    for (int z = 0; z < std::min<int>(alarm->NUM, kZoneCount); ++z) {
        if (SettingsText(alarm->ZONE[z].NAME) == ack.zone) {
            return true;
        }
    }
    return false;
}

bool ParseAck(std::string_view body, Ack& ack) {
    const size_t first = body.find('\t');
    const size_t second = first == std::string_view::npos ? first : body.find('\t', first + 1);
    if (second == std::string_view::npos)
        return false;
    ack.channel = body.substr(0, first);
    ack.zone = body.substr(first + 1, second - first - 1);
    ack.since = body.substr(second + 1);
    return !ack.zone.empty() && ack.zone.size() <= kMaxZoneBytes && IsValidUtf8(ack.zone) &&
           ack.zone.find_first_of("\t\r\n") == std::string::npos &&
           (ack.since.empty() || (ack.since.size() == kSinceDigits && IsDigits(ack.since)));
}

// One kept acknowledgement: its fields in kAckFields order.
using AckRecord = std::array<std::string, 6>;
constexpr std::array<std::string_view, 6> kAckFields = {"Time",    "User", "Address",
                                                        "Channel", "Zone", "Since"};

// The file is rewritten whole by each acknowledgement; two at once must not lose one.
Mutex ackFileMutex;

// The kept records of kAckFile, oldest first. A line that is not one record (a hand edit, a
// torn tail) is skipped. False when a file is there but cannot be read: rewriting it would lose
// the records it holds.
bool ReadAcks(std::vector<AckRecord>& acks) REQUIRES(ackFileMutex) {
    acks.clear();
    std::string text;
    if (ReadFileText(kAckFile, kMaxAckFileBytes, text).status == FileStatus::Unreadable) {
        return false;
    }
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        AckRecord record;
        size_t field = 0;
        for (size_t from = 0; field < record.size(); ++field) {
            const size_t tab = std::min(line.find('\t', from), line.size());
            record[field] = line.substr(from, tab - from);
            if (tab == line.size()) {
                break;
            }
            from = tab + 1;
        }
        if (field == record.size() - 1) {
            acks.push_back(std::move(record));
        }
        start = end + 1;
    }
    return true;
}

// A field as it may stand in a line: tabs and line breaks would split the record.
std::string FieldText(std::string_view text) {
    std::string field(text);
    std::ranges::replace_if(
        field, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return field;
}

AckRecord MakeAck(const PostContext& context, const Ack& ack) {
    std::string time = LocalTimePrefix();
    time.pop_back();  // the prefix ends with a space
    return {time,     FieldText(context.user), FieldText(context.address), ack.channel, ack.zone,
            ack.since};
}

// The comment text, cut at a character boundary to what a comment may hold.
std::string AckComment(const PostContext& context, const Ack& ack) {
    std::string text = "ACK " + ack.channel + " " + ack.zone + " " + context.user;
    while (text.size() > static_cast<size_t>(kMaxCommentBody) || !IsValidUtf8(text))
        text.pop_back();
    return text;
}

}  // namespace

int32_t AlarmAckTxt(const PostContext& context, const char*, char* body, int32_t length,
                    void* owner) {
    Ack ack;
    if (!IsSameOriginRequest(context) || length < 0 ||
        !ParseAck(std::string_view(body, static_cast<size_t>(length)), ack)) {
        return 0;
    }
    {
        // Judged by the settings of the latest record, which the alarm panel shows.
        CRecordTrend::View trend(*static_cast<CRecordTrend*>(owner));
        if (trend.Settings() == nullptr || !IsShownZone(*trend.Settings(), ack)) {
            return 0;
        }
    }
    {
        MutexLock lock(ackFileMutex);
        std::vector<AckRecord> acks;
        if (!ReadAcks(acks)) {
            return 0;
        }
        acks.push_back(MakeAck(context, ack));
        const size_t drop = acks.size() > kAckKeep ? acks.size() - kAckKeep : 0;
        std::string text;
        for (size_t i = drop; i < acks.size(); ++i) {
            for (size_t field = 0; field < acks[i].size(); ++field) {
                text += acks[i][field] + (field + 1 < acks[i].size() ? "\t" : "\n");
            }
        }
        if (WriteWholeFile(kAckFile, text.data(), static_cast<int64_t>(text.size())) < 0) {
            return 0;
        }
    }
    CRecordTrend::View trend(*static_cast<CRecordTrend*>(owner));
    PenDataBuffer& buffer = trend.Buffer();
    // With recording stopped there is no block to hold the comment; the file keeps the record.
    if (buffer.Size() > 0)
        buffer.AddComment(buffer.Block(buffer.Size() - 1).id, kAckColor, AckComment(context, ack));
    return 1;
}

int32_t AlarmAckJson(const char*, char* buffer, int32_t capacity, void*) {
    std::vector<AckRecord> acks;
    {
        MutexLock lock(ackFileMutex);
        if (!ReadAcks(acks)) {
            return -1;
        }
    }
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenArray("Ack");
    for (const AckRecord& record : acks) {
        json.OpenElement();
        for (size_t field = 0; field < record.size(); ++field) {
            json.AddString(kAckFields[field], record[field]);
        }
        json.CloseObject();
    }
    json.CloseArray();
    return json.End();
}

void RegisterAlarmAckApi(CRamfile& routes, CRecordTrend& trend) {
    routes.AddContextPost("/alarm_ack.txt", &trend, AlarmAckTxt);
    routes.AddGet("/alarm_ack.json", &trend, AlarmAckJson);
}

}  // namespace vantrel
