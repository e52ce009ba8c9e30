#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class ReportFrame;

using CsvLine = std::vector<std::string>;

// A field as it goes into the file: a text holding a comma, a double quote or a line break is
// put in double quotes with its quotes doubled (RFC 4180); any other text is unchanged.
std::string QuoteCsvField(std::string_view text);

// The report's CSV lines, field by field (UTF-8, quoted where needed): title and names, period
// and comments, units, one line per row, the four summary lines and a last empty line.
std::vector<CsvLine> ReportCsvLines(const ReportFrame& frame);

// Writes baseName.csv (baseName_S.csv when that cannot be made) in Shift_JIS with CR LF.
void WriteReportCsv(const ReportFrame& frame, const std::string& baseName);

}  // namespace vantrel
