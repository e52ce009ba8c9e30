#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

class ReportFrame;

// A written JSON report is built in a buffer of this size and written in one piece.
inline constexpr int32_t kReportJsonBufferBytes = 4 * 1024 * 1024;

// The report's JSON text (UTF-8); empty when it does not fit the buffer.
std::string ReportJsonText(const ReportFrame& frame);

// Replaces the file name (below the data folder) with the report's JSON text.
void WriteReportJson(const ReportFrame& frame, const std::string& name);

}  // namespace vantrel
