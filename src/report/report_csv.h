#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/csv_field.h"

namespace vantrel {

class ReportFrame;

using CsvLine = std::vector<std::string>;

// The report's CSV lines, field by field (UTF-8, quoted where needed): title and names, period
// and comments, units, one line per row, the four summary lines and a last empty line.
std::vector<CsvLine> ReportCsvLines(const ReportFrame& frame);

// Writes baseName.csv (baseName_S.csv when that cannot be made) in Shift_JIS with CR LF.
void WriteReportCsv(const ReportFrame& frame, const std::string& baseName);

}  // namespace vantrel
