/*
 * Web handlers over the CRecordTrend passed as owner: live trend blocks with their comments,
 * recent events, pen configuration, stored file listings and contents, the recording status and
 * its change by POST, an overview of current channel values, and comments added to the buffer or
 * to a stored file. Each handler that reads the trend works through a CRecordTrend::View built at
 * its start. Answers are written into the caller's buffer with CJson; the return value is the
 * length from End, 0 for an empty answer or negative for a refused request. RegisterTrendApi binds
 * each handler to its path, with the trend as owner.
 */
#include "api/trend_api.h"

#include <algorithm>
#include <optional>
#include <string>

#include "api/post_answer_json.h"
#include "api/served_files.h"
#include "api/trend_csv_api.h"
#include "api/web_change_log.h"
#include "json/json.h"
#include "storage/storage.h"
#include "storage/utf8.h"
#include "trend/record_trend.h"
#include "trend/trd_write.h"
#include "trend/trend_channels.h"
#include "trend/trend_instants.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {

namespace {

constexpr std::string_view kBufferFile = "Buffer";
// A "file=" value must contain this mark before a stored file is read.
constexpr std::string_view kTrdMark = ".TRD";
// "continueCode" when the client's block is no longer held (or it named none).
constexpr int32_t kNoContinue = -1;
constexpr std::string_view kTrendMemoryError = "Memory error (trend.json)";
constexpr uint32_t kAiDefaultColor = 0x0000FF;
constexpr uint32_t kOiDefaultColor = 0x000000;
// Span and Zero reported for pens that are not backed by an AI channel.
constexpr double kDefaultSpan = 100.0;
constexpr double kDefaultZero = 0.0;

constexpr std::string_view kStatusPath = "/trend_status.json";
constexpr std::string_view kRecKey = "rec=";
// Room for a status answer: three short texts and eight numbers.
constexpr size_t kStatusCapacity = 256;
constexpr int kBadRequest = 400;

// The route table hands back the CRecordTrend that RegisterTrendApi registered as owner.
CRecordTrend& Trend(void* owner) {
    return *static_cast<CRecordTrend*>(owner);
}

// The mode whose name a rec= value is, exactly (case-sensitive); none for any other value.
std::optional<RecordingMode> RecordingModeNamed(std::string_view value) {
    // Each of the three modes' to_string names is compared exactly, so a value that differs in
    // case or has extra spaces matches none.
    for (const RecordingMode mode :
         {RecordingMode::Stop, RecordingMode::Start, RecordingMode::Trig}) {
        if (to_string(mode) == value)
            return mode;
    }
    return std::nullopt;
}

void AddTime(CJson& json, const TickRecord& tick) {
    json.OpenArray("Time");
    for (int value :
         {tick.year, tick.month, tick.day, tick.hour, tick.minute, tick.second, tick.millisecond}) {
        json.AddIntElement(value);
    }
    json.CloseArray();
}

// A block is begun only while at least kTrendJsonReserve bytes of the answer are still free.
bool HasRoom(const CJson& json) {
    return json.capacity - json.length >= kTrendJsonReserve;
}

// "Trend": count blocks from start on; false when the answer ran out of room.
bool AddTrendBlocks(CJson& json, const RecorderSettings& settings, const PenDataBuffer& buffer,
                    size_t start, size_t count) {
    json.OpenArray("Trend");
    // p counts blocks within this answer and start + p is the buffer index; an event's "pos" is p,
    // so with start 4 the events of block 4 get pos 0.
    for (size_t p = 0; p < count; ++p) {
        if (!HasRoom(json)) {
            return false;
        }
        const PenData& block = buffer.Block(start + p);
        json.OpenElement();
        json.AddUInt("Id", block.id);
        AddTime(json, block.tick);
        json.OpenArray("Real");
        for (const PenValue& pen : block.pens) {
            json.AddRealElement(pen.real);
        }
        json.CloseArray();
        json.OpenArray("Org");
        for (const PenValue& pen : block.pens) {
            json.AddIntElement(pen.org);
        }
        json.CloseArray();
        json.OpenArray("Event");
        for (const TrendEvent& event : block.events) {
            json.OpenElement();
            json.AddString("type", KindName(event.kind));
            json.AddInt("ch_no", event.channel);
            json.AddString("ch_name", ChannelName(settings, event.kind, event.channel));
            json.AddString("ch_comment", ChannelComment(settings, event.kind, event.channel));
            json.AddColor("color", event.color);
            json.AddInt("pos", static_cast<int32_t>(p));
            json.AddString("message", event.message);
            json.CloseObject();
        }
        json.CloseArray();
        json.CloseObject();
    }
    json.CloseArray();
    return true;
}

// "Comment": the comments of every held block; false when the answer ran out of room.
bool AddBufferComments(CJson& json, const PenDataBuffer& buffer) {
    bool room = true;
    json.OpenArray("Comment");
    // Returning false stops the walk once room runs out; room stays false, so the caller sees the
    // failure even though the array is still closed.
    buffer.ForEachCommented([&](size_t index, const PenData& block) {
        room = HasRoom(json);
        if (!room) {
            return false;
        }
        for (const TrendEvent& note : block.comments) {
            // Comments with an empty message are left out.
            if (note.message.empty()) {
                continue;
            }
            json.OpenElement();
            json.AddColor("color", note.color);
            // Unlike an event's "pos" in "Trend", this is the block's index in the whole buffer,
            // not its position after start.
            json.AddInt("pos", static_cast<int32_t>(index));
            json.AddString("message", note.message);
            json.CloseObject();
        }
        return true;
    });
    json.CloseArray();
    return room;
}

// The DI or DO channels of over_view.json: names and the display text and colour of the state.
template <size_t N>
void AddStateChannels(CJson& json, std::string_view array, const RecorderSettings& settings,
                      int32_t kind, const std::array<uint8_t, N>& states) {
    json.OpenArray(array);
    // For each of the N channels, FindStateEntry looks up the entry for that channel's current
    // state value, giving its display text and colour.
    for (uint32_t k = 0; k < N; ++k) {
        StateEntry state;
        FindStateEntry(settings, kind, k, states[k], state);
        json.OpenElement();
        json.AddString("Name", ChannelName(settings, kind, k));
        json.AddString("Comment", ChannelComment(settings, kind, k));
        json.AddString("String", state.disp);
        json.AddColor("Color", state.color);
        json.CloseObject();
    }
    json.CloseArray();
}

}  // namespace

// Without settings no blocks are sent (Length 0). With both code= and id=, blocks resume just
// after the block holding that id: with 10 blocks and the id at index 6, start is 7 and Length 3.
// An id that is no longer held drops the echoed code, so continueCode is -1 and the whole buffer
// is sent. id= without code= is ignored.
int32_t TrendJson(const char* request, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(Trend(owner));
    const RecorderSettings* settings = trend.Settings();
    const PenDataBuffer& blocks = trend.Buffer();
    const size_t count = blocks.Size();
    size_t length = settings != nullptr ? count : 0;
    size_t start = 0;
    // The client's configuration code, echoed while its id is held; codes and ids use all 32
    // bits, as "Code" and "Id" print them.
    std::optional<uint32_t> continueCode;
    if (length >= 1) {
        uint32_t code = 0;
        uint32_t id = 0;
        // code= alone is echoed back but leaves Length at the full count.
        if (GetQueryUInt(request, "code=", code)) {
            continueCode = code;
        }
        if (GetQueryUInt(request, "id=", id) && continueCode) {
            const int32_t index = blocks.FindBlock(id);
            if (index >= 0) {
                start = static_cast<size_t>(index) + 1;
                length = count - start;
            } else {
                continueCode.reset();
            }
        }
    }

    CJson json(buffer, capacity);
    json.Begin();
    // "Code" is the settings' checkTrend, or 0 when there are no settings.
    json.AddUInt("Code", settings != nullptr ? settings->check.checkTrend : 0);
    json.AddUInt("TotalLength", static_cast<uint32_t>(count));
    json.AddInt("Length", static_cast<int32_t>(length));
    if (continueCode) {
        json.AddUInt("continueCode", *continueCode);
    } else {
        json.AddInt("continueCode", kNoContinue);
    }
    const CRecordTrend::Monitor& monitor = trend.MonitorValues();
    json.OpenObject("Monitor");
    AddTime(json, monitor.tick);
    json.OpenArray("Pen");
    // The Monitor object is written even when there are no settings, with one entry for each of
    // the kPenCount pens.
    for (int pen = 0; pen < kPenCount; ++pen) {
        json.OpenElement();
        json.AddColor("BarColor", monitor.barColor[pen]);
        json.AddInt("Org", monitor.pens[pen].org);
        json.AddReal("Real", monitor.pens[pen].real);
        json.CloseObject();
    }
    json.CloseArray();
    json.CloseObject();
    // A buffer too large for the answer is a fault of this program, not of the client: it is
    // logged, and the client gets an empty answer rather than a cut-off document.
    if ((length > 0 && !AddTrendBlocks(json, *settings, blocks, start, length)) ||
        !AddBufferComments(json, blocks)) {
        Log(std::string(kTrendMemoryError));
        return 0;
    }
    // A negative End result becomes an empty answer.
    return std::max<int32_t>(json.End(), 0);
}

int32_t EventJson(const char* /*request*/, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(Trend(owner));
    // A default-built settings object, so the name and comment lookups have settings to read even
    // before real settings exist.
    static const RecorderSettings kNoSettings{};
    const RecorderSettings& settings =
        trend.Settings() != nullptr ? *trend.Settings() : kNoSettings;
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenArray("Event");
    for (const TrendEvent& event : trend.RecentEvents()) {
        json.OpenElement();
        AddTime(json, event.tick);
        json.AddString("type", KindName(event.kind));
        json.AddInt("ch_no", event.channel);
        json.AddString("ch_name", ChannelName(settings, event.kind, event.channel));
        json.AddString("ch_comment", ChannelComment(settings, event.kind, event.channel));
        json.AddColor("color", event.color);
        json.AddString("message", event.message);
        json.CloseObject();
    }
    json.CloseArray();
    return json.End();
}

int32_t TrendConfigJson(const char* /*request*/, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(Trend(owner));
    const RecorderSettings* s = trend.Settings();
    // Without settings the answer is empty.
    if (s == nullptr) {
        return 0;
    }
    CJson json(buffer, capacity);
    json.Begin();
    json.AddUInt("Code", s->check.checkTrend);
    json.AddString("Speed", SpeedName(static_cast<int32_t>(s->CFG_REC.SPEED)));
    json.AddUInt("PreTrigger", s->CFG_REC.PRE);
    json.AddUInt("PstTrigger", s->CFG_REC.PST);
    json.OpenArray("Pen");
    for (const PenSettings& pen : s->CFG_PEN) {
        const auto kind = static_cast<int32_t>(pen.CH_TYPE);
        const uint32_t c = pen.CH_NO;
        // The AI or OI tables are read only when the channel number is within range. Any other pen
        // gets an empty unit, Span 100, Zero 0 and Place 0, e.g. an AI pen whose CH_NO equals
        // kAiCount.
        const bool ai = pen.CH_TYPE == PenSource::Ai && c < static_cast<uint32_t>(kAiCount);
        const bool oi = pen.CH_TYPE == PenSource::Oi && c < static_cast<uint32_t>(kOiCount);
        json.OpenElement();
        json.AddString("Type", KindName(kind));
        json.AddInt("No", pen.CH_NO);
        json.AddString("Name", ChannelName(*s, kind, c));
        json.AddString("Comment", ChannelComment(*s, kind, c));
        json.AddColor("Color", pen.COLOR);
        json.AddString("Unit", ai   ? SettingsText(s->CFG_AI[c].UNIT)
                               : oi ? SettingsText(s->CFG_OI[c].UNIT)
                                    : std::string_view{});
        json.AddReal("Span", ai ? s->CFG_AI[c].SPAN : kDefaultSpan);
        json.AddReal("Zero", ai ? s->CFG_AI[c].ZERO : kDefaultZero);
        json.AddReal("Upper", pen.UPPER);
        json.AddReal("Lower", pen.LOWER);
        json.AddInt("Place", ai ? s->CFG_AI[c].PLACE : oi ? s->CFG_OI[c].PLACE : 0);
        StateEntry on;
        StateEntry off;
        // "On" is the display text for state 1 and "Off" for state 0; each is empty when no entry
        // is found.
        json.AddString("On", FindStateEntry(*s, kind, c, 1, on) ? on.disp : std::string_view{});
        json.AddString("Off", FindStateEntry(*s, kind, c, 0, off) ? off.disp : std::string_view{});
        json.CloseObject();
    }
    json.CloseArray();
    return json.End();
}

int32_t TrendDirJson(const char* request, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(Trend(owner));
    return FolderListingJson(kTrendFolder, request, buffer, capacity);
}

bool StoredTrendPath(const char* request, std::string& path) {
    std::string file;
    // ".TRD" may appear anywhere in the name; ServedFilePath then decides whether the folders and
    // file may be served.
    return GetQueryString(request, "file=", file) && file.find(kTrdMark) != std::string::npos &&
           ServedFilePath(kTrendFolder, request, file, path);
}

int32_t TrendFileJson(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    std::string path;
    if (!StoredTrendPath(request, path)) {
        // A refused name gives -1.
        return -1;
    }
    return CTrdWrite().ReadAsJson(path, buffer, capacity);
}

void TrendStatusPost(const PostContext& context, const char* request, std::string_view body,
                     PostAnswer& answer, void* owner) {
    std::string rec;
    // The query is read first; the form body is used only when the query has no rec=.
    if (!GetQueryString(request, kRecKey, rec))
        GetQueryString(body, kRecKey, rec);
    const std::optional<RecordingMode> mode = RecordingModeNamed(rec);
    if (!mode) {
        AnswerFault(answer, kBadRequest, "rec", "stop, start or trig expected");
        return;
    }
    bool changed = false;
    {
        CRecordTrend::View trend(Trend(owner));
        // The old mode is compared before it is set, so repeating the current mode still sets it
        // but is not logged.
        changed = trend.RecMode() != *mode;
        trend.SetRecMode(*mode);
    }
    if (changed)
        Log(WebChangePrefix(kRecordingLogArea, context) + "rec = " + std::string(rec));
    // The status is rendered into a fixed kStatusCapacity buffer under the plain status path,
    // which holds no rec= and so is not refused; a negative length leaves an empty text.
    std::string text(kStatusCapacity, '\0');
    const int32_t length =
        TrendStatusJson(kStatusPath.data(), text.data(), static_cast<int32_t>(text.size()), owner);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    answer = {200, std::move(text)};
}

int32_t TrendStatusJson(const char* request, char* buffer, int32_t capacity, void* owner) {
    std::string rec;
    // A GET that carries rec= is refused; changes go through TrendStatusPost.
    if (GetQueryString(request, kRecKey, rec))
        return kGetRefusedPostOnly;
    CRecordTrend::View trend(Trend(owner));
    CJson json(buffer, capacity);
    json.Begin();
    json.AddString("Rec", to_string(trend.RecMode()));
    json.AddString("Trig", to_string(trend.TrigState()));
    // "Error" is ON while the units' data are not fresh.
    json.AddString("Error", trend.UnitsFresh() ? "OFF" : "ON");
    const TickRecord& tick = trend.LastTick();
    json.OpenArray("Time");
    for (int value : {tick.year, tick.month, tick.day, tick.hour, tick.minute, tick.second,
                      tick.millisecond, static_cast<uint16_t>(tick.origin)}) {
        json.AddIntElement(value);
    }
    json.CloseArray();
    return json.End();
}

int32_t OverViewJson(const char* /*request*/, char* buffer, int32_t capacity, void* owner) {
    CRecordTrend::View trend(Trend(owner));
    const CRecordTrend::Current* record = trend.Latest();
    const RecorderSettings* s = trend.Settings();
    // The answer is empty until both a current record and settings exist.
    if (record == nullptr || s == nullptr) {
        return 0;
    }
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenArray("AI");
    for (int k = 0; k < kAiCount; ++k) {
        const AiSettings& ai = s->CFG_AI[k];
        ZoneEntry zone;
        // The record's zone array holds the AI channels first and then the OI channels, so AI k
        // reads zone[k] and OI k reads zone[kAiCount + k].
        const bool zoned = FindZone(s->ALARM.AI[k], record->zone[k], zone);
        json.OpenElement();
        json.AddString("Name", SettingsText(ai.NAME));
        json.AddString("Comment", SettingsText(ai.COMMENT));
        json.AddString("Unit", SettingsText(ai.UNIT));
        json.AddIntText("Org", static_cast<int32_t>(record->aiPercent[k]));
        // PLACE & 3 keeps the number of decimal places within 0..3.
        json.AddFixedText("Real", record->ai[k], ai.PLACE & 3);
        json.AddColor("Color", zoned ? zone.color : kAiDefaultColor);
        json.AddString("Zone", zoned ? zone.name : std::string_view{});
        json.CloseObject();
    }
    json.CloseArray();
    AddStateChannels(json, "DI", *s, kTrendKindDi, record->di);
    json.OpenArray("OI");
    for (int k = 0; k < kOiCount; ++k) {
        const OiSettings& oi = s->CFG_OI[k];
        ZoneEntry zone;
        const bool zoned = FindZone(s->ALARM.OI[k], record->zone[kAiCount + k], zone);
        json.OpenElement();
        json.AddString("Name", SettingsText(oi.NAME));
        json.AddString("Comment", SettingsText(oi.COMMENT));
        json.AddString("Unit", SettingsText(oi.UNIT));
        json.AddFixedText("Real", record->oi[k], oi.PLACE & 3);
        json.AddColor("Color", zoned ? zone.color : kOiDefaultColor);
        json.AddString("Zone", zoned ? zone.name : std::string_view{});
        json.CloseObject();
    }
    json.CloseArray();
    AddStateChannels(json, "DO", *s, kTrendKindDo, record->doState);
    return json.End();
}

int32_t CommentTxt(const char* request, char* body, int32_t length, void* owner) {
    std::string file;
    int32_t color = 0;
    int32_t id = -1;
    GetQueryString(request, "file=", file);
    GetQueryInt(request, "color=", color);
    GetQueryInt(request, "id=", id);
    // The query is read first; a body longer than kMaxCommentBody or with a negative length fails
    // with 0.
    if (length > kMaxCommentBody || length < 0) {
        return 0;
    }
    std::string_view text(body, static_cast<size_t>(length));
    // Texts are UTF-8 wherever they are kept: other bytes would make trend.json, the TRD file and
    // its trend_file.json unreadable.
    if (!IsValidUtf8(text)) {
        return 0;
    }
    // The text is cut at its first NUL byte; one that is then empty counts as success (1) with
    // nothing stored.
    text = text.substr(0, text.find('\0'));
    if (text.empty()) {
        return 1;
    }
    // "file=Buffer" targets the live buffer by block id; any other name is looked up as a stored
    // file below TREND.
    if (file == kBufferFile) {
        // Block ids use all 32 bits; without "id=" it keeps the bit pattern of -1.
        uint32_t blockId = static_cast<uint32_t>(id);
        GetQueryUInt(request, "id=", blockId);
        CRecordTrend::View trend(Trend(owner));
        return trend.Buffer().AddComment(blockId, static_cast<uint32_t>(color), std::string(text))
                   ? 1
                   : 0;
    }
    std::string path;
    if (!ServedFilePath(kTrendFolder, request, file, path)) {
        return 0;
    }
    // For a stored file, id is passed as the signed value read from "id=", -1 when it is missing.
    return CTrdWrite().AddCommentToFile(path, id, static_cast<uint32_t>(color), text) ? 1 : 0;
}

int32_t CommentFromOwnPage(const PostContext& context, const char* request, char* body,
                           int32_t length, void* owner) {
    // A request from any other origin fails with 0.
    return IsOwnPageRequest(context) ? CommentTxt(request, body, length, owner) : 0;
}

// /trend_status.json is registered twice: GET reads the state and POST changes it.
void RegisterTrendApi(CRamfile& routes, CRecordTrend& trend) {
    routes.AddGet("/trend.json", &trend, TrendJson);
    routes.AddGet("/event.json", &trend, EventJson);
    routes.AddGet("/trendconfig.json", &trend, TrendConfigJson);
    routes.AddGet("/trend_dir.json", &trend, TrendDirJson);
    routes.AddGet("/trend_file.json", &trend, TrendFileJson);
    routes.AddGet(kStatusPath, &trend, TrendStatusJson);
    routes.AddGet("/over_view.json", &trend, OverViewJson);
    routes.AddContextPost("/comment.txt", &trend, CommentFromOwnPage);
    routes.AddAnswerPost(kStatusPath, &trend, TrendStatusPost);
    RegisterTrendCsvApi(routes, trend);
}

}  // namespace vantrel
