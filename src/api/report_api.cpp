/*
 * Serves the report JSON folder: folder listings come from FolderListingJson, and a file is read
 * whole once ServedFilePath has accepted its path.
 */
#include "api/report_api.h"

#include <string>

#include "api/served_files.h"
#include "storage/storage.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {

int32_t GetReportDir(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    return FolderListingJson(kReportJsonFolder, request, buffer, capacity);
}

int32_t GetReportFile(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    std::string file;
    // The name test only asks that ".json" occurs somewhere in the name.
    if (!GetQueryString(request, "file=", file) || file.find(".json") == std::string::npos) {
        return -1;
    }
    std::string path;
    if (!ServedFilePath(kReportJsonFolder, request, file, path)) {
        return -1;
    }
    // The byte count ReadWholeFile returns is the answer length.
    return static_cast<int32_t>(ReadWholeFile(path, buffer, capacity));
}

void RegisterReportRoutes(CRamfile& routes, void* owner) {
    routes.AddGet("/report_dir.json", owner, GetReportDir);
    routes.AddGet("/report_file.json", owner, GetReportFile);
}

}  // namespace vantrel
