/*
 * Turns a stored TRD file into CSV lines for a streamed export. Open checks the file through
 * ReadTrdFile into image_, opens it again at the first trend record and sorts the event and
 * comment indices by pos. Each Produce call reads the next batch of trend records into lines_ and
 * emits one line per record: time stamp, one value per pen, an event field and a comment field.
 * The note cursors only move forward, so Open must come first and rows must go out in ascending
 * order.
 */
#include "trend/trd_csv.h"

#include <algorithm>

#include "record/ai_scaling.h"

namespace vantrel {

using namespace trd;

namespace {

// Pen types of other writers that this program reads as OI.
constexpr int16_t kOtherOiType = 3;

// Unknown pen types get an empty label, and kOtherOiType counts as OI.
std::string_view PenKind(int16_t type) {
    switch (type) {
        case kPenTypeAi:
            return "AI";
        case kPenTypeDi:
            return "DI";
        case kPenTypeDo:
            return "DO";
        case kPenTypeOi:
        case kOtherOiType:
            return "OI";
        default:
            return "";
    }
}

std::string_view EventKind(int16_t type) {
    switch (type) {
        case kEventTypeAi:
            return "AI";
        case kEventTypeDi:
            return "DI";
        case kEventTypeOi:
            return "OI";
        default:
            return "";
    }
}

}  // namespace

// Keeps the indices that pass keep and orders them by pos; with pos 5, 2, 5 for records 0, 1, 2
// the order is 1, 0, 2.
void CTrdCsv::NoteCursor::Sort(uint32_t count, const RecordAt& record, size_t posOffset,
                               bool (*keep)(std::span<const uint8_t>)) {
    order.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (keep(record(i))) {
            order.push_back(i);
        }
    }
    // Stable, so the records of one block keep their file order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return GetI32(record(a), posOffset) < GetI32(record(b), posOffset);
    });
}

// Moves next over every record whose pos is not past row and adds those at exactly row; ones below
// row are passed over unwritten, and a later call for an earlier row finds nothing.
std::string CTrdCsv::NoteCursor::NotesAt(uint32_t row, const RecordAt& record, size_t posOffset,
                                         void (*add)(std::string&, std::span<const uint8_t>)) {
    std::string field;
    for (; next < order.size(); ++next) {
        const auto note = record(order[next]);
        // Widened so a negative pos stays negative when compared with the unsigned row.
        const int64_t pos = GetI32(note, posOffset);
        if (pos > row) {
            break;
        }
        if (pos == row) {
            add(field, note);
        }
    }
    return field;
}

TrdError CTrdCsv::Open(std::string_view path, bool absolute) {
    const TrdError error = ReadTrdFile(path, absolute, image_, TrdLines::Check);
    if (error != TrdError::None) {
        return error;
    }
    if (!file_.Open(path, CStorage::kRead, absolute)) {
        return TrdError::Open;
    }
    file_.Skip(LinesOffset(image_));
    for (int32_t p = 0; p < image_.penNum; ++p) {
        formats_.push_back(ValueFormatOf(image_.penInf[p]));
    }
    // All events are kept, and comments with empty text are dropped.
    events_.Sort(
        image_.eventNum, [&](uint32_t i) { return image_.Event(i); }, event::kPos,
        [](std::span<const uint8_t>) { return true; });
    comments_.Sort(
        image_.commentNum, [&](uint32_t i) { return image_.Comment(i); }, comment::kPos,
        [](std::span<const uint8_t> record) { return !GetText(record, comment::kText).empty(); });
    // With no '/', npos + 1 wraps to 0 and the whole path is used.
    name_ = CsvFileName(path.substr(path.find_last_of('/') + 1));
    return TrdError::None;
}

std::string TrdPenTitle(std::span<const uint8_t> penInf) {
    return CsvPenTitle(
        ChannelLabel(PenKind(GetI16(penInf, pen_inf::kType)), GetI16(penInf, pen_inf::kChNo)),
        GetText(penInf, pen_inf::kChName), GetText(penInf, pen_inf::kUnit));
}

void CTrdCsv::Heading(CCsvLine& line) {
    for (int32_t p = 0; p < image_.penNum; ++p) {
        line.AddText(TrdPenTitle(image_.penInf[p]));
    }
}

CCsvStream::Fill CTrdCsv::Produce() {
    // Fewer than kLinesPerFill for the last batch; once row_ reaches sampleNum the count is 0 and
    // Done is returned without reading anything.
    const uint32_t count = std::min(kLinesPerFill, image_.sampleNum - row_);
    const size_t size = image_.LineSize();
    lines_.resize(count * size);
    TrdStorageSource source(file_);
    // The file was complete when it was opened; one that has shrunk since ends the export.
    if (ReadFully(source, lines_.data(), static_cast<int64_t>(lines_.size())) !=
        static_cast<int64_t>(lines_.size())) {
        return Fill::Failed;
    }
    // Inside the body row_ is still the index of the record being written, which is what the note
    // cursors match pos against.
    for (uint32_t i = 0; i < count; ++i, ++row_) {
        const std::span<const uint8_t> record(lines_.data() + i * size, size);
        CCsvLine line;
        line.AddTime(GetStamp(record, 0).fields);
        for (int32_t p = 0; p < image_.penNum; ++p) {
            const auto& pen = image_.penInf[p];
            const double value = PenValueOf(record, p, formats_[p]);
            const int16_t type = GetI16(pen, pen_inf::kType);
            const int16_t places = GetI16(pen, pen_inf::kPoint);
            if (type == kPenTypeAi) {
                line.AddFixed(AiEngineeringValue(GetF64(pen, pen_inf::kScale0),
                                                 GetF64(pen, pen_inf::kScale100), value),
                              places);
            } else if (type == kPenTypeDi || type == kPenTypeDo) {
                // DI and DO become on or off from any nonzero value.
                line.AddState(value != 0);
            } else {
                line.AddFixed(value, places);
            }
        }
        // Event channel numbers are shown one higher than stored, unlike the pen numbers in
        // TrdPenTitle.
        line.AddText(events_.NotesAt(
            row_, [&](uint32_t index) { return image_.Event(index); }, event::kPos,
            [](std::string& field, std::span<const uint8_t> note) {
                AppendCsvNote(field,
                              ChannelLabel(EventKind(GetI16(note, event::kType)),
                                           GetI16(note, event::kChNo) + 1),
                              GetText(note, event::kMessage));
            }));
        line.AddText(comments_.NotesAt(
            row_, [&](uint32_t index) { return image_.Comment(index); }, comment::kPos,
            [](std::string& field, std::span<const uint8_t> note) {
                AppendCsvNote(field, {}, GetText(note, comment::kText));
            }));
        Emit(line);
    }
    return row_ < image_.sampleNum ? Fill::More : Fill::Done;
}

}  // namespace vantrel
