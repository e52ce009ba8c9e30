#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/answer_stream.h"

// CSV exports of trend data: one line per block, RFC 4180 quoting, CR LF line ends. Columns:
// "Time" (the block's local time as yyyy-mm-ddThh:mm:ss.mmm, without a zone offset), one
// column per pen in pen order headed by its label, name and unit ("AI1 Boiler [degC]"), then
// "Events" and "Comments": the events and comments of the block, each as "<channel>: <text>"
// (comments as their text alone), joined by " | ". AI and OI values are in engineering units
// with the channel's decimal places (an empty field where none could be computed), DI and DO
// are 0 or 1.
namespace vantrel {

enum class CsvEncoding {
    Utf8,      // with a byte order mark, so spreadsheets take it for UTF-8
    ShiftJis,  // code page 932, for spreadsheets that expect it
};

// The "enc=" value "sjis" chooses Shift_JIS; anything else UTF-8.
CsvEncoding CsvEncodingNamed(std::string_view name);

// Separates the events, and the comments, of one block within their field.
inline constexpr std::string_view kCsvNoteSeparator = " | ";

// The name an export of a TRD file is saved under: its name with ".csv" in place of ".TRD".
std::string CsvFileName(std::string_view trdName);

// "AI3" from a kind name and a 1-based channel number; empty without a kind.
std::string ChannelLabel(std::string_view kind, int32_t number);
// The heading of a pen's column: "AI3 Boiler [degC]", the name left out when it is empty or
// says no more than the label, the unit when it is empty.
std::string CsvPenTitle(std::string_view label, std::string_view name, std::string_view unit);
// A time stamp's fields (year, month, day, hour, minute, second, millisecond) as
// "yyyy-mm-ddThh:mm:ss.mmm".
std::string CsvTimeText(const std::array<uint16_t, 7>& fields);
// Adds one event or comment to the text of a block's field; label may be empty.
void AppendCsvNote(std::string& field, std::string_view label, std::string_view text);

// One line, built field by field in UTF-8.
class CCsvLine {
  public:
    void AddText(std::string_view text);
    // As CsvTimeText.
    void AddTime(const std::array<uint16_t, 7>& fields);
    // With places 0..3 (taken modulo 4); an empty field for a value that is not finite.
    void AddFixed(double value, int32_t places);
    void AddState(bool on);
    // Appends the line with CR LF to out, in the encoding, and starts the next one.
    void MoveTo(std::string& out, CsvEncoding encoding);

  private:
    void Separate();

    std::string line_;
    bool empty_ = true;
};

// A CSV export made in pieces: the derived class appends some lines at a time, and Next hands
// them out, so the whole export is never held in memory.
class CCsvStream : public CAnswerStream {
  public:
    explicit CCsvStream(CsvEncoding encoding) : encoding_(encoding) {}
    int32_t Next(char* buffer, int32_t capacity) final;

  protected:
    enum class Fill { More, Done, Failed };
    // Lines a derived class adds per call of Produce.
    static constexpr uint32_t kLinesPerFill = 256;

    // The first call gets the byte order mark (UTF-8) and the heading line.
    virtual void Heading(CCsvLine& line) = 0;
    // Appends the next lines with Emit.
    virtual Fill Produce() = 0;
    void Emit(CCsvLine& line) { line.MoveTo(pending_, encoding_); }

  private:
    CsvEncoding encoding_;
    std::string pending_;  // lines made and not yet handed out
    size_t handedOut_ = 0;
    bool headed_ = false;
    Fill state_ = Fill::More;
};

}  // namespace vantrel
