/*
 * Writes a whole TrdImage as one JSON document into a caller's buffer through CJson. The sections
 * go out in file order: file head, head, the two pen arrays and the trend records, then events and
 * comments only when there are any. Comments with empty text are left out, and they are counted
 * before the head is written so that comment_num matches the array that follows. The trend and
 * event loops stop as soon as CJson reports an overflow, and the result of End is returned
 * unchanged.
 */
#include "trend/trd_json.h"

#include "json/json.h"
#include "trend/trd_reader.h"

namespace vantrel {

using namespace trd;

namespace {

// Writes only the seven 16-bit calendar fields at offset, two bytes apart; the weekday and zone
// bytes of the stamp are not exported.
void AddStamp(CJson& json, std::string_view name, std::span<const uint8_t> record, size_t offset) {
    json.OpenArray(name);
    for (size_t i = 0; i < stamp::kFields; ++i) {
        json.AddIntElement(GetU16(record, offset + 2 * i));
    }
    json.CloseArray();
}

// Keys come out in a fixed order that differs from the byte order: sz_pen_inf2, stored last at
// offset 16, is written right after sz_pen_inf.
void AddFileHead(CJson& json, const TrdImage& image) {
    const auto& fh = image.fileHead;
    json.OpenObject("TRD_FILE_HEAD");
    json.AddInt("signature", GetI32(fh, file_head::kSignature));
    json.AddInt("file_ver", GetU16(fh, file_head::kFileVer));
    json.AddInt("sz_head", GetU16(fh, file_head::kSzHead));
    json.AddInt("sz_pen_inf", GetU16(fh, file_head::kSzPenInf));
    json.AddInt("sz_pen_inf2", GetU16(fh, file_head::kSzPenInf2));
    json.AddInt("sz_trend_data", GetU16(fh, file_head::kSzTrendData));
    json.AddInt("sz_event_data", GetU16(fh, file_head::kSzEventData));
    json.AddInt("sz_comment_data", GetU16(fh, file_head::kSzCommentData));
    json.CloseObject();
}

// Counts comments whose text is not empty; with commentNum 3 and one blank comment the result is
// 2.
int32_t CountComments(const TrdImage& image) {
    int32_t count = 0;
    for (uint32_t c = 0; c < image.commentNum; ++c) {
        if (!GetText(image.Comment(c), comment::kText).empty()) {
            ++count;
        }
    }
    return count;
}

void AddHead(CJson& json, const TrdImage& image, int32_t comments) {
    json.OpenObject("TRD_HEAD");
    json.AddString("name1", GetText(image.head, head::kName1));
    json.AddString("name2", GetText(image.head, head::kName2));
    json.AddString("name3", GetText(image.head, head::kName3));
    json.AddInt("pen_num", image.penNum);
    // A checked image holds at most kMaxSamples records, so the cast to int32_t keeps the value.
    json.AddInt("sample_num", static_cast<int32_t>(image.sampleNum));
    json.AddInt("event_num", static_cast<int32_t>(image.eventNum));
    json.AddInt("comment_num", comments);
    json.AddInt("speed", GetI16(image.head, head::kSpeed));
    json.CloseObject();
}

void AddPens(CJson& json, const TrdImage& image) {
    json.OpenArray("TRD_PEN_INF");
    for (int32_t p = 0; p < image.penNum; ++p) {
        const auto& pen = image.penInf[p];
        json.OpenElement();
        json.AddInt("pen_num", GetI16(pen, pen_inf::kPenNum));
        json.AddInt("type", GetI16(pen, pen_inf::kType));
        // Exported one lower than stored, so a pen on stored channel 1 shows ch_no 0; event
        // channel numbers are written unchanged.
        json.AddInt("ch_no", GetI16(pen, pen_inf::kChNo) - 1);
        json.AddInt("data_type", GetI16(pen, pen_inf::kDataType));
        json.AddString("ch_name", GetText(pen, pen_inf::kChName));
        json.AddString("ch_comment", GetText(pen, pen_inf::kChComment));
        json.AddString("on_name", GetText(pen, pen_inf::kOnName));
        json.AddString("off_name", GetText(pen, pen_inf::kOffName));
        json.AddReal("scale_100", GetF64(pen, pen_inf::kScale100));
        json.AddReal("scale_0", GetF64(pen, pen_inf::kScale0));
        json.AddReal("scale", GetF64(pen, pen_inf::kScale));
        json.AddInt("point", GetI16(pen, pen_inf::kPoint));
        json.AddReal("disp_scale_100", GetF64(pen, pen_inf::kDispScale100));
        json.AddReal("disp_scale_0", GetF64(pen, pen_inf::kDispScale0));
        json.AddColor("pen_color", GetU32(pen, pen_inf::kPenColor));
        json.AddInt("thick", GetI16(pen, pen_inf::kThick));
        json.AddString("unit", GetText(pen, pen_inf::kUnit));
        json.CloseObject();
    }
    json.CloseArray();
    // exp and log for each pen; for a file older than kPenInf2Version the reader leaves these
    // records unread, so whatever penInf2 already held is written.
    json.OpenArray("TRD_PEN_INF2");
    for (int32_t p = 0; p < image.penNum; ++p) {
        json.OpenElement();
        json.AddInt("exp", GetI16(image.penInf2[p], pen_inf2::kExp));
        json.AddInt("log", GetI16(image.penInf2[p], pen_inf2::kLog));
        json.CloseObject();
    }
    json.CloseArray();
}

void AddLines(CJson& json, const TrdImage& image) {
    // The value format is worked out once per pen rather than for every record.
    TrdValueFormat formats[kMaxPens];
    for (int32_t p = 0; p < image.penNum; ++p) {
        formats[p] = ValueFormatOf(image.penInf[p]);
    }
    json.OpenArray("TREND_DATA");
    // Stops once the buffer has overflowed, so a document far too large does not walk all the
    // remaining records.
    for (uint32_t s = 0; s < image.sampleNum && !json.Overflowed(); ++s) {
        const auto line = image.Line(s);
        json.OpenElement();
        AddStamp(json, "Time", line, 0);
        json.OpenArray("Data");
        for (int32_t p = 0; p < image.penNum; ++p) {
            // Each pen's value is four bytes after the 16-byte stamp; pen 2 is at 16 + 4 * 2 = 24.
            const size_t offset = kLineFixedSize + kPenValueSize * static_cast<size_t>(p);
            switch (formats[p]) {
                case TrdValueFormat::Signed:
                    json.AddIntElement(GetI32(line, offset));
                    break;
                case TrdValueFormat::Unsigned:
                    json.AddUIntElement(GetU32(line, offset));
                    break;
                case TrdValueFormat::Real:
                    json.AddRealElement(GetF32(line, offset));
                    break;
            }
        }
        json.CloseArray();
        json.CloseObject();
    }
    json.CloseArray();
}

void AddEvents(CJson& json, const TrdImage& image) {
    json.OpenArray("EVENT_DATA");
    for (uint32_t e = 0; e < image.eventNum && !json.Overflowed(); ++e) {
        const auto record = image.Event(e);
        json.OpenElement();
        json.AddInt("code", GetI16(record, event::kCode));
        AddStamp(json, "time", record, event::kTime);
        json.AddInt("type", GetI16(record, event::kType));
        json.AddInt("ch_no", GetI16(record, event::kChNo));
        json.AddString("ch_name", GetText(record, event::kChName));
        json.AddString("ch_comment", GetText(record, event::kChComment));
        json.AddString("message", GetText(record, event::kMessage));
        json.AddColor("color", GetU32(record, event::kColor));
        // pos ties the event to the trend record of that index, as the CSV export matches it.
        json.AddInt("pos", GetI32(record, event::kPos));
        json.AddInt("event_no", GetI16(record, event::kEventNo));
        json.CloseObject();
    }
    json.CloseArray();
}

void AddComments(CJson& json, const TrdImage& image) {
    json.OpenArray("COMMENT_DATA");
    for (uint32_t c = 0; c < image.commentNum; ++c) {
        const auto record = image.Comment(c);
        const std::string_view text = GetText(record, comment::kText);
        // Blank comments are skipped here as in CountComments, keeping comment_num equal to the
        // elements written.
        if (text.empty()) {
            continue;
        }
        json.OpenElement();
        json.AddInt("code", GetI16(record, comment::kCode));
        AddStamp(json, "time", record, comment::kTime);
        json.AddString("comment", text);
        json.AddColor("color", GetU32(record, comment::kColor));
        json.AddInt("pos", GetI32(record, comment::kPos));
        json.CloseObject();
    }
    json.CloseArray();
}

}  // namespace

int32_t TrdImageToJson(const TrdImage& image, char* buffer, int32_t capacity) {
    CJson json(buffer, capacity);
    // Counted before Begin because AddHead needs the number and the JSON is written strictly in
    // order.
    const int32_t comments = CountComments(image);
    json.Begin();
    AddFileHead(json, image);
    AddHead(json, image, comments);
    AddPens(json, image);
    AddLines(json, image);
    // Both arrays are omitted when empty; comments use the non-empty count, so a file holding only
    // blank comments has no COMMENT_DATA.
    if (image.eventNum > 0) {
        AddEvents(json, image);
    }
    if (comments > 0) {
        AddComments(json, image);
    }
    return json.End();
}

}  // namespace vantrel
