#include "api/alarm_ack_api.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "api/trend_api.h"
#include "storage/storage.h"
#include "storage/time_prefix.h"
#include "storage/utf8.h"
#include "trend/record_trend.h"
#include "web/json.h"
#include "web/post_context.h"
#include "web/ramfile.h"

namespace vantrel {

namespace {

// A channel that has zones: "AI1".."AI16", "OI1".."OI16".
constexpr std::array<std::string_view, 2> kZoneKinds = {"AI", "OI"};
constexpr size_t kMaxChannelDigits = 2;
// A zone name of the settings is at most 24 bytes; since is empty or 17 digits.
constexpr size_t kMaxZoneBytes = 24;
constexpr size_t kSinceDigits = 17;
// kAckKeep lines of well under kLineRoom bytes each; a larger file is not ours to read.
constexpr int64_t kMaxAckFileBytes = 1 << 20;
// One line: six short texts (names and a zone of at most 48 bytes, an address, two times).
constexpr int32_t kLineRoom = 512;

struct Ack {
    std::string channel;
    std::string zone;
    std::string since;
};

bool IsDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsChannel(std::string_view text) {
    return std::ranges::any_of(kZoneKinds, [&](std::string_view kind) {
        const std::string_view number = text.substr(std::min(kind.size(), text.size()));
        return text.starts_with(kind) && !number.empty() && number.size() <= kMaxChannelDigits &&
               IsDigits(number);
    });
}

bool ParseAck(std::string_view body, Ack& ack) {
    const size_t first = body.find('\t');
    const size_t second = first == std::string_view::npos ? first : body.find('\t', first + 1);
    if (second == std::string_view::npos)
        return false;
    ack.channel = body.substr(0, first);
    ack.zone = body.substr(first + 1, second - first - 1);
    ack.since = body.substr(second + 1);
    return IsChannel(ack.channel) && !ack.zone.empty() && ack.zone.size() <= kMaxZoneBytes &&
           IsValidUtf8(ack.zone) && ack.zone.find_first_of("\t\r\n") == std::string::npos &&
           (ack.since.empty() || (ack.since.size() == kSinceDigits && IsDigits(ack.since)));
}

// The kept lines of kAckFile, oldest first.
std::vector<std::string> ReadAckLines() {
    std::vector<std::string> lines;
    const int64_t size = FileSize(kAckFile);
    if (size <= 0 || size > kMaxAckFileBytes)
        return lines;
    std::string text(static_cast<size_t>(size), '\0');
    const int64_t read = ReadWholeFile(kAckFile, text.data(), size);
    text.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string AckLine(const PostContext& context, const Ack& ack) {
    std::string line(kLineRoom, '\0');
    CJson json(line.data(), kLineRoom);
    json.Begin();
    std::string time = LocalTimePrefix();
    time.pop_back();  // the prefix ends with a space
    json.AddString("Time", time);
    json.AddString("User", context.user);
    json.AddString("Address", context.address);
    json.AddString("Channel", ack.channel);
    json.AddString("Zone", ack.zone);
    json.AddString("Since", ack.since);
    const int32_t length = json.End();
    line.resize(static_cast<size_t>(std::max(length, 0)));
    return line;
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
    const std::string line = AckLine(context, ack);
    if (line.empty())
        return 0;
    std::vector<std::string> lines = ReadAckLines();
    lines.push_back(line);
    const size_t drop = lines.size() > kAckKeep ? lines.size() - kAckKeep : 0;
    std::string text;
    for (size_t i = drop; i < lines.size(); ++i)
        text += lines[i] + "\n";
    if (WriteWholeFile(kAckFile, text.data(), static_cast<int64_t>(text.size())) < 0)
        return 0;
    CRecordTrend::View trend(*static_cast<CRecordTrend*>(owner));
    PenDataBuffer& buffer = trend.Buffer();
    // With recording stopped there is no block to hold the comment; the file keeps the record.
    if (buffer.Size() > 0)
        buffer.AddComment(buffer.Block(buffer.Size() - 1).id, kAckColor, AckComment(context, ack));
    return 1;
}

int32_t AlarmAckJson(const char*, char* buffer, int32_t capacity, void*) {
    std::string text = "{\"Ack\":[";
    const std::vector<std::string> lines = ReadAckLines();
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "," : "") + lines[i];
    text += "]}";
    if (text.size() >= static_cast<size_t>(capacity))
        return -1;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int32_t>(text.size());
}

void RegisterAlarmAckApi(CRamfile& routes, CRecordTrend& trend) {
    routes.AddContextPost("/alarm_ack.txt", &trend, AlarmAckTxt);
    routes.AddGet("/alarm_ack.json", &trend, AlarmAckJson);
}

}  // namespace vantrel
