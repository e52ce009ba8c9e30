#pragma once

#include <memory>

#include "web/answer_stream.h"

namespace vantrel {

class CRamfile;
class CRecordTrend;

// Registers the streamed CSV exports: GET /trend_file.csv (a stored file, named as for
// /trend_file.json) and GET /trend.csv (the trend buffer). "enc=sjis" picks Shift_JIS, otherwise
// UTF-8 with a byte order mark.
void RegisterTrendCsvApi(CRamfile& routes, CRecordTrend& trend);

// The stream handlers, as the route table calls them (owner is the CRecordTrend). A refused
// request gives null.
std::unique_ptr<CAnswerStream> TrendFileCsv(const char* request, void* owner);
std::unique_ptr<CAnswerStream> TrendCsv(const char* request, void* owner);

}  // namespace vantrel
