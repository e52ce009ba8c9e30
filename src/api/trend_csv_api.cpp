/*
 * Builds streamed CSV answers. A stored TRD file is opened through CTrdCsv after StoredTrendPath
 * accepts the request, and the live trend buffer is wrapped in CBufferCsv. Both take the encoding
 * named by "enc=".
 */
#include "api/trend_csv_api.h"

#include <string>

#include "api/trend_api.h"
#include "storage/trace.h"
#include "trend/buffer_csv.h"
#include "trend/record_trend.h"
#include "trend/trd_csv.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {

namespace {

CsvEncoding RequestedEncoding(const char* request) {
    std::string name;
    GetQueryString(request, "enc=", name);
    return CsvEncodingNamed(name);
}

}  // namespace

std::unique_ptr<CAnswerStream> TrendFileCsv(const char* request, void* /*owner*/) {
    std::string path;
    if (!StoredTrendPath(request, path)) {
        return nullptr;
    }
    auto csv = std::make_unique<CTrdCsv>(RequestedEncoding(request));
    // When the file will not open, the error is traced and the request gets null instead of a
    // stream.
    const TrdError error = csv->Open(path, false);
    if (error != TrdError::None) {
        Trace("%s", std::string(to_string(error)).c_str());
        return nullptr;
    }
    return csv;
}

std::unique_ptr<CAnswerStream> TrendCsv(const char* request, void* owner) {
    return std::make_unique<CBufferCsv>(*static_cast<CRecordTrend*>(owner),
                                        RequestedEncoding(request));
}

void RegisterTrendCsvApi(CRamfile& routes, CRecordTrend& trend) {
    routes.AddStream("/trend_file.csv", &trend, TrendFileCsv);
    routes.AddStream("/trend.csv", &trend, TrendCsv);
}

}  // namespace vantrel
