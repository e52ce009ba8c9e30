/*
 * Builds TRD trend files from buffered pen blocks, and reads or amends stored ones. WriteBlocks
 * chooses the folder from the record speed and the oldest block's time, and counts the active
 * pens, events and comments. It then writes the file head, the head record, one pen-info record
 * per active pen, zeroed pen-info-2 records, the sample lines, the events and the comments, in
 * that order. The Fill helpers put fields into fixed-size byte records at offsets from the trd
 * namespace, and RecordWriter stops writing after the first short write. ReadAsJson and
 * AddCommentToFile first parse the whole file with ReadTrdImage, and record any failure in
 * lastError_ through Fail.
 */
#include "trend/trd_write.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "storage/storage.h"
#include "trend/pen_data_buffer.h"
#include "trend/trd_json.h"
#include "trend/trend_channels.h"

namespace vantrel {

using namespace trd;

namespace {

// Storing rates from this one on keep their files in month folders, without a day level.
constexpr RecordSpeed kFirstMonthFolderSpeed = RecordSpeed::Sec10;
// Chunk in which the bytes after the comments are carried over.
constexpr size_t kWorkAreaChunk = 65536;

// Copies the seven time fields in order from year to millisecond, and narrows weekday and zone
// state to one byte each.
Stamp StampOf(const TickRecord& tick) {
    Stamp s;
    s.fields = {tick.year,   tick.month,  tick.day,        tick.hour,
                tick.minute, tick.second, tick.millisecond};
    s.weekday = static_cast<uint8_t>(tick.weekday);
    s.zone = static_cast<uint8_t>(tick.zoneState);
    return s;
}

// A None source, or any source not listed, gives type 0; only active pens reach this through
// FillPenInf.
int16_t FilePenType(PenSource source) {
    switch (source) {
        case PenSource::Ai:
            return kPenTypeAi;
        case PenSource::Di:
            return kPenTypeDi;
        case PenSource::Oi:
            return kPenTypeOi;
        case PenSource::Do:
            return kPenTypeDo;
        default:
            return 0;
    }
}

// Only DI and OI kinds get their own codes; every other kind, DO included, is written with the AI
// event type.
int16_t FileEventType(int32_t kind) {
    switch (kind) {
        case kTrendKindDi:
            return kEventTypeDi;
        case kTrendKindOi:
            return kEventTypeOi;
        default:
            return kEventTypeAi;
    }
}

bool IsActive(const PenSettings& pen) {
    return pen.CH_TYPE != PenSource::None;
}

// The record must arrive zeroed, because fields that are not put here, such as the scales of a DI
// pen, stay as they were.
void FillPenInf(Bytes record, const RecorderSettings& settings, int pen) {
    const PenSettings& p = settings.CFG_PEN[pen];
    const auto kind = static_cast<int32_t>(p.CH_TYPE);
    const uint32_t c = p.CH_NO;
    PutI16(record, pen_inf::kPenNum, static_cast<int16_t>(pen));
    PutI16(record, pen_inf::kType, FilePenType(p.CH_TYPE));
    // The file holds one-based channel numbers, so CH_NO 3 is written as 4.
    PutI16(record, pen_inf::kChNo, static_cast<int16_t>(c + 1));
    PutText(record, pen_inf::kChName, ChannelName(settings, kind, c));
    PutText(record, pen_inf::kChComment, ChannelComment(settings, kind, c));
    StateEntry state;
    // The ON name comes from state 1 and the OFF name from state 0; FindStateEntry finds entries
    // only for DI and DO, so AI and OI pens leave both names empty.
    if (FindStateEntry(settings, kind, c, 1, state)) {
        PutText(record, pen_inf::kOnName, state.disp);
    }
    if (FindStateEntry(settings, kind, c, 0, state)) {
        PutText(record, pen_inf::kOffName, state.disp);
    }
    if (p.CH_TYPE == PenSource::Ai && c < static_cast<uint32_t>(kAiCount)) {
        const AiSettings& ai = settings.CFG_AI[c];
        PutF64(record, pen_inf::kScale100, ai.SPAN);
        PutF64(record, pen_inf::kScale0, ai.ZERO);
        PutI16(record, pen_inf::kPoint, ai.PLACE);
        PutText(record, pen_inf::kUnit, SettingsText(ai.UNIT));
    }
    if (p.CH_TYPE == PenSource::Oi && c < static_cast<uint32_t>(kOiCount)) {
        const OiSettings& oi = settings.CFG_OI[c];
        PutI16(record, pen_inf::kPoint, oi.PLACE);
        PutText(record, pen_inf::kUnit, SettingsText(oi.UNIT));
    }
    // The display scale is written for any AI or OI pen, even when its channel number is out of
    // range and the checks above were skipped.
    if (p.CH_TYPE == PenSource::Ai || p.CH_TYPE == PenSource::Oi) {
        PutF64(record, pen_inf::kDispScale100, p.UPPER);
        PutF64(record, pen_inf::kDispScale0, p.LOWER);
    }
    PutU32(record, pen_inf::kPenColor, p.COLOR);
    PutI16(record, pen_inf::kThick, 1);
}

// Values are packed in pen order with inactive pens skipped, so the k-th active pen lands at
// kLineFixedSize + k * kPenValueSize. For example, with only pens 0 and 2 active, pen 2 is at
// kLineFixedSize + kPenValueSize. The count of pens written must equal the penNum that sized the
// line.
void FillLine(Bytes record, const RecorderSettings& settings, const PenData& block) {
    PutStamp(record, 0, StampOf(block.tick));
    size_t offset = kLineFixedSize;
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenSource source = settings.CFG_PEN[pen].CH_TYPE;
        if (source == PenSource::None) {
            continue;
        }
        const PenValue& value = block.pens[pen];
        // OI is stored as a float from real, AI as its raw org value, and DI or DO as real
        // truncated to an int32.
        if (source == PenSource::Oi) {
            PutF32(record, offset, static_cast<float>(value.real));
        } else if (source == PenSource::Ai) {
            PutI32(record, offset, value.org);
        } else {
            PutI32(record, offset, static_cast<int32_t>(value.real));
        }
        offset += kPenValueSize;
    }
}

// pos is the index of the block the event came with, which ties the event to that sample line;
// name and comment are filled only for the AI, DI and OI kinds.
void FillEvent(Bytes record, const RecorderSettings& settings, const TrendEvent& e, int32_t pos) {
    PutU16(record, event::kCode, kEventCode);
    PutStamp(record, event::kTime, StampOf(e.tick));
    PutI16(record, event::kType, FileEventType(e.kind));
    PutI16(record, event::kChNo, static_cast<int16_t>(e.channel));
    if (e.kind == kTrendKindAi || e.kind == kTrendKindDi || e.kind == kTrendKindOi) {
        PutText(record, event::kChName, ChannelName(settings, e.kind, e.channel));
        PutText(record, event::kChComment, ChannelComment(settings, e.kind, e.channel));
    }
    PutText(record, event::kMessage, e.message);
    PutU32(record, event::kColor, e.color);
    PutI32(record, event::kPos, pos);
}

void FillComment(Bytes record, const Stamp& time, std::string_view text, uint32_t color,
                 int32_t pos) {
    PutU16(record, comment::kCode, kCommentCode);
    PutStamp(record, comment::kTime, time);
    PutText(record, comment::kText, text);
    PutU32(record, comment::kColor, color);
    PutI32(record, comment::kPos, pos);
}

// Appends records to a file being written; after the first short write nothing more is written.
class RecordWriter {
  public:
    explicit RecordWriter(CStorage& file) : out_(file) {}
    // Because of the && short-circuit, no Write is called once ok_ is false, and a partial write
    // counts as a failure.
    bool Put(const void* data, size_t size) {
        ok_ = ok_ && out_.Write(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
        return ok_;
    }
    bool Ok() const { return ok_; }

  private:
    CStorage& out_;
    bool ok_ = true;
};

// Nothing is put between folder and name, so any separator must already end the folder string.
std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    path.append(name);
    return path;
}

}  // namespace

// Fields are zero-padded to widths 4,2,2,2,2,2,3, and the zone suffix is empty unless the zone
// state is Standard or Daylight; snprintf cuts anything past 63 characters.
std::string TrdFileName(const TickRecord& tick) {
    const char* zone = tick.zoneState == ZoneState::Standard   ? "S"
                       : tick.zoneState == ZoneState::Daylight ? "D"
                                                               : "";
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%03d%s.TRD", tick.year, tick.month,
                  tick.day, tick.hour, tick.minute, tick.second, tick.millisecond, zone);
    return name;
}

TrdFolderLevels TrdFolder(RecordSpeed speed, const TickRecord& tick) {
    char year[8];
    char month[8];
    char day[8];
    std::snprintf(year, sizeof year, "%04d", tick.year);
    std::snprintf(month, sizeof month, "%02d", tick.month);
    std::snprintf(day, sizeof day, "%02d", tick.day);
    // Only speed indexes from 0 up to just below Sec10 get a day level; Sec10 itself, later speeds
    // and negative values return an empty day.
    const bool dayLevel =
        static_cast<int32_t>(speed) >= 0 &&
        static_cast<int32_t>(speed) < static_cast<int32_t>(kFirstMonthFolderSpeed);
    return {year, month, dayLevel ? day : ""};
}

bool CTrdWrite::WriteBlocks(const RecorderSettings& settings,
                            const std::deque<std::unique_ptr<PenData>>& blocks) {
    // An empty deque returns before lastPath_ is set, so Path() still names the previous attempt.
    if (blocks.empty()) {
        return false;
    }
    const RecordSpeed speed = settings.CFG_REC.SPEED;
    const TrdFolderLevels levels = TrdFolder(speed, blocks.front()->tick);
    const std::string folder = MakeFolders(kTrendFolder, levels.year, levels.month, levels.day);
    // The path is set before Open, so a caller can name the file even when the open or a write
    // fails.
    lastPath_ = JoinPath(folder, TrdFileName(blocks.front()->tick));

    // Counts every active pen; this same count sizes the lines and sets the number of pen-info-2
    // records.
    int16_t penNum = 0;
    for (const PenSettings& pen : settings.CFG_PEN) {
        penNum = static_cast<int16_t>(penNum + (IsActive(pen) ? 1 : 0));
    }
    uint32_t eventNum = 0;
    uint32_t commentNum = 0;
    for (const auto& block : blocks) {
        eventNum += static_cast<uint32_t>(block->events.size());
        commentNum += static_cast<uint32_t>(block->comments.size());
    }

    CStorage out;
    if (!out.Open(lastPath_, CStorage::kWrite)) {
        return false;
    }
    RecordWriter writer(out);
    const auto fileHead = MakeFileHead();
    writer.Put(fileHead.data(), fileHead.size());

    std::vector<uint8_t> headRecord(kHeadSize, 0);
    PutText(headRecord, head::kName1, kName1);
    PutI16(headRecord, head::kPenNum, penNum);
    PutU32(headRecord, head::kSampleNum, static_cast<uint32_t>(blocks.size()));
    PutU32(headRecord, head::kEventNum, eventNum);
    PutU32(headRecord, head::kCommentNum, commentNum);
    // The speed is stored as its enum index when it lies between 0 and Hour1, otherwise as -1.
    const auto speedIndex = static_cast<int32_t>(speed);
    PutI16(headRecord, head::kSpeed,
           static_cast<int16_t>(speedIndex >= 0 &&
                                        speedIndex <= static_cast<int32_t>(RecordSpeed::Hour1)
                                    ? speedIndex
                                    : -1));
    writer.Put(headRecord.data(), headRecord.size());

    // The Ok() check in the loop condition stops filling records once a write has failed.
    for (int pen = 0; pen < kPenCount && writer.Ok(); ++pen) {
        if (IsActive(settings.CFG_PEN[pen])) {
            std::array<uint8_t, kPenInfSize> record{};
            FillPenInf(record, settings, pen);
            writer.Put(record.data(), record.size());
        }
    }
    const std::array<uint8_t, kPenInf2Size> penInf2{};
    for (int16_t pen = 0; pen < penNum && writer.Ok(); ++pen) {
        writer.Put(penInf2.data(), penInf2.size());
    }
    // A full disk refuses the first bytes already: spare laying out the records for an attempt
    // that has failed.
    if (!writer.Ok()) {
        return false;
    }

    // All lines are laid out in one buffer and written in a single Put; with 3 blocks it holds 3 *
    // lineSize bytes, with block b at b * lineSize.
    const size_t lineSize = LineSize(penNum);
    std::vector<uint8_t> lines(lineSize * blocks.size(), 0);
    for (size_t b = 0; b < blocks.size(); ++b) {
        FillLine(Bytes(lines).subspan(b * lineSize, lineSize), settings, *blocks[b]);
    }
    writer.Put(lines.data(), lines.size());

    std::vector<uint8_t> events(kEventSize * eventNum, 0);
    std::vector<uint8_t> comments(kCommentSize * commentNum, 0);
    // e and c run across all blocks, so events and comments are stored in block order, each tagged
    // with its block index as pos.
    size_t e = 0;
    size_t c = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        for (const TrendEvent& event : blocks[b]->events) {
            FillEvent(Bytes(events).subspan(kEventSize * e++, kEventSize), settings, event,
                      static_cast<int32_t>(b));
        }
        for (const TrendEvent& note : blocks[b]->comments) {
            FillComment(Bytes(comments).subspan(kCommentSize * c++, kCommentSize),
                        StampOf(note.tick), note.message, note.color, static_cast<int32_t>(b));
        }
    }
    writer.Put(events.data(), events.size());
    writer.Put(comments.data(), comments.size());
    // Close is called first, so the file is closed even after a failed write; the writes after the
    // early check are judged only here.
    return out.Close() && writer.Ok();
}

// Returns false, so callers can write return Fail(...).
bool CTrdWrite::Fail(TrdError error) {
    lastError_ = error;
    Trace("%s", std::string(to_string(error)).c_str());
    return false;
}

bool CTrdWrite::FailWrite(std::string_view name, TrdError error) {
    LogFileError(name);
    return Fail(error);
}

// Clears lastError_ first, so LastError() reports only this call.
int32_t CTrdWrite::ReadAsJson(std::string_view path, char* buffer, int32_t capacity) {
    lastError_ = TrdError::None;
    CStorage in;
    if (!in.Open(path, CStorage::kRead)) {
        Fail(TrdError::Open);
        return -1;
    }
    TrdStorageSource source(in);
    TrdImage image;
    const TrdError error = ReadTrdImage(source, image);
    in.Close();
    if (error != TrdError::None) {
        Fail(error);
        return -1;
    }
    const int32_t length = TrdImageToJson(image, buffer, capacity);
    // A negative length from TrdImageToJson is recorded as JsonCapacity and then returned.
    if (length < 0) {
        Fail(TrdError::JsonCapacity);
    }
    return length;
}

// Everything is read, the new comment table is built and the rest of the input is copied before
// the same path is opened for writing, because opening it for writing comes after the input is
// closed.
bool CTrdWrite::AddCommentToFile(std::string_view path, int32_t pos, uint32_t color,
                                 std::string_view text) {
    lastError_ = TrdError::None;
    CStorage in;
    if (!in.Open(path, CStorage::kRead)) {
        return Fail(TrdError::Open);
    }
    TrdStorageSource source(in);
    TrdImage image;
    const TrdError error = ReadTrdImage(source, image);
    if (error != TrdError::None) {
        return Fail(error);
    }
    if (image.commentNum >= kMaxComments) {
        return Fail(TrdError::MaxComments);
    }
    // The cast makes a negative pos huge, so -1 becomes 0xFFFFFFFF and fails the sampleNum check.
    const auto index = static_cast<uint32_t>(pos);
    if (index >= image.sampleNum) {
        return Fail(TrdError::Pos);
    }
    // Room for the old comments plus one; the new comment goes in the last slot, at index
    // commentNum.
    std::vector<uint8_t> comments(kCommentSize * (image.commentNum + 1), 0);
    if (image.commentNum > 0) {
        std::memcpy(comments.data(), image.comments.get(), kCommentSize * image.commentNum);
    }
    // The comment takes its time from the stamp at offset 0 of the sample line it refers to.
    FillComment(Bytes(comments).subspan(kCommentSize * image.commentNum, kCommentSize),
                GetStamp(image.Line(index), 0), text, color, pos);

    std::vector<uint8_t> workArea;
    std::vector<uint8_t> chunk(kWorkAreaChunk);
    // Collects whatever the input still holds after the parsed records; a read error fails, and a
    // read of 0 ends the loop.
    for (;;) {
        const int64_t n = in.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
        if (n < 0) {
            return Fail(TrdError::WorkArea);
        }
        if (n == 0) {
            break;
        }
        workArea.insert(workArea.end(), chunk.begin(), chunk.begin() + n);
    }
    in.Close();

    CStorage out;
    if (!out.Open(path, CStorage::kWrite)) {
        return FailWrite(path, TrdError::Open);
    }
    // The head copied from the old file is written back with its comment count raised by one.
    PutU32(image.head, head::kCommentNum, image.commentNum + 1);
    const auto fileHead = MakeFileHead();
    const std::array<uint8_t, kPenInf2Size> noPenInf2{};
    // A fresh file head is written; files older than kPenInf2Version get zeroed pen-info-2
    // records, so the rewritten file always has them.
    const bool hadPenInf2 = GetU16(image.fileHead, file_head::kFileVer) >= kPenInf2Version;
    RecordWriter writer(out);
    if (!writer.Put(fileHead.data(), fileHead.size())) {
        return FailWrite(path, TrdError::FileHeader);
    }
    if (!writer.Put(image.head.data(), image.head.size())) {
        return FailWrite(path, TrdError::Head);
    }
    // Each section is checked on its own, so the error names the section that failed.
    for (int32_t p = 0; p < image.penNum; ++p) {
        if (!writer.Put(image.penInf[p].data(), kPenInfSize)) {
            return FailWrite(path, TrdError::PenInfo);
        }
    }
    for (int32_t p = 0; p < image.penNum; ++p) {
        if (!writer.Put(hadPenInf2 ? image.penInf2[p].data() : noPenInf2.data(), kPenInf2Size)) {
            return FailWrite(path, TrdError::PenInfo2);
        }
    }
    if (!writer.Put(image.lines.get(), image.LineSize() * image.sampleNum)) {
        return FailWrite(path, TrdError::Line);
    }
    if (image.eventNum > 0 && !writer.Put(image.events.get(), kEventSize * image.eventNum)) {
        return FailWrite(path, TrdError::Event);
    }
    if (!writer.Put(comments.data(), comments.size())) {
        return FailWrite(path, TrdError::Comment);
    }
    if (!workArea.empty() && !writer.Put(workArea.data(), workArea.size())) {
        return FailWrite(path, TrdError::WorkArea);
    }
    if (!out.Close()) {
        return FailWrite(path, TrdError::Open);
    }
    return true;
}

}  // namespace vantrel
