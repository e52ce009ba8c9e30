/*
 * Turns trend data into CSV text. CCsvLine builds a line field by field, adding a comma before
 * each field but the first; MoveTo appends the line with CRLF, converting it to CP932 first for
 * Shift JIS. CCsvStream::Next hands the output out in pieces. It first drops the bytes handed out
 * on the previous call, writes the heading once (with a byte order mark for UTF-8), then calls
 * Produce until enough bytes are pending or the state leaves More.
 */
#include "trend/trend_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "config/utf8_to_cp932.h"
#include "storage/csv_field.h"

namespace vantrel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kShiftJisName = "sjis";
constexpr std::string_view kTrdExtension = ".TRD";
constexpr std::string_view kCsvExtension = ".csv";

}  // namespace

// Only the exact name "sjis" selects Shift JIS; any other name gives UTF-8.
CsvEncoding CsvEncodingNamed(std::string_view name) {
    return name == kShiftJisName ? CsvEncoding::ShiftJis : CsvEncoding::Utf8;
}

std::string CsvFileName(std::string_view trdName) {
    std::string name(trdName);
    // Replaces the last ".TRD", case-sensitively: "A.TRD" becomes "A.csv", while "a.trd" is left
    // unchanged.
    const size_t mark = name.rfind(kTrdExtension);
    if (mark != std::string::npos) {
        name.replace(mark, kTrdExtension.size(), kCsvExtension);
    }
    return name;
}

// "AI" with 3 gives "AI3"; an empty kind gives an empty label whatever the number.
std::string ChannelLabel(std::string_view kind, int32_t number) {
    return kind.empty() ? std::string() : std::string(kind) + std::to_string(number);
}

// The name is skipped when it equals the label: "AI1", "Flow", "m3/h" gives "AI1 Flow [m3/h]".
std::string CsvPenTitle(std::string_view label, std::string_view name, std::string_view unit) {
    std::string title(label);
    if (!name.empty() && name != label) {
        title += title.empty() ? "" : " ";
        title += name;
    }
    if (!unit.empty()) {
        title += " [";
        title += unit;
        title += "]";
    }
    return title;
}

std::string CsvTimeText(const std::array<uint16_t, 7>& f) {
    char text[64];  // room for five-digit fields, which a damaged file may hold
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", f[0], f[1], f[2], f[3],
                  f[4], f[5], f[6]);
    return text;
}

void AppendCsvNote(std::string& field, std::string_view label, std::string_view text) {
    if (!field.empty()) {
        field += kCsvNoteSeparator;
    }
    if (!label.empty()) {
        field += label;
        field += ": ";
    }
    field += text;
}

void CCsvLine::Separate() {
    if (!empty_) {
        line_ += ',';
    }
    empty_ = false;
}

void CCsvLine::AddText(std::string_view text) {
    Separate();
    line_ += QuoteCsvField(text);
}

void CCsvLine::AddTime(const std::array<uint16_t, 7>& fields) {
    Separate();
    line_ += CsvTimeText(fields);
}

void CCsvLine::AddFixed(double value, int32_t places) {
    Separate();
    // A non-finite value still takes its separator and leaves an empty field.
    if (!std::isfinite(value)) {
        return;
    }
    char text[400];  // the longest double in fixed notation with 3 decimals fits
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                      ((places % 4) + 4) % 4);
    if (result.ec == std::errc()) {
        line_.append(text, result.ptr);
    }
}

void CCsvLine::AddState(bool on) {
    Separate();
    line_ += on ? '1' : '0';
}

void CCsvLine::MoveTo(std::string& out, CsvEncoding encoding) {
    out += encoding == CsvEncoding::ShiftJis ? Utf8ToCp932(line_) : line_;
    out += kLineEnd;
    line_.clear();
    empty_ = true;
}

int32_t CCsvStream::Next(char* buffer, int32_t capacity) {
    // The bytes copied out on the last call are dropped only now, so the caller must have used
    // them before calling again.
    pending_.erase(0, handedOut_);
    handedOut_ = 0;
    if (!headed_) {
        headed_ = true;
        if (encoding_ == CsvEncoding::Utf8) {
            pending_ += kByteOrderMark;
        }
        CCsvLine line;
        line.AddText("Time");
        Heading(line);
        line.AddText("Events");
        line.AddText("Comments");
        Emit(line);
    }
    // A negative capacity counts as 0, in which case Produce is not called.
    while (state_ == Fill::More && pending_.size() < static_cast<size_t>(std::max(capacity, 0))) {
        state_ = Produce();
    }
    // A failure returns -1 even when bytes are still pending.
    if (state_ == Fill::Failed) {
        return -1;
    }
    const size_t count = std::min(pending_.size(), static_cast<size_t>(std::max(capacity, 0)));
    std::memcpy(buffer, pending_.data(), count);
    handedOut_ = count;
    return static_cast<int32_t>(count);
}

}  // namespace vantrel
