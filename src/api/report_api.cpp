#include "api/report_api.h"

#include "storage/storage.h"
#include "web/json.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

// A folder level or file name that could lead outside RPT_JSON or to another file.
bool IsUnsafeName(std::string_view name) {
    return name.empty() || name == "." || name == ".." ||
           name.find(kPathSeparator) != std::string_view::npos ||
           name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos;
}

}  // namespace

std::vector<std::string> ReportFolderLevels(std::string_view request) {
    std::vector<std::string> levels{std::string(kReportJsonFolder)};
    for (int level = 1; level <= kReportFolderLevels; ++level) {
        const std::string key = "s" + std::to_string(level) + "=";
        std::string value;
        if (!GetQueryString(request, key, value)) {
            break;
        }
        levels.push_back(std::move(value));
    }
    return levels;
}

int32_t GetReportDir(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    const std::vector<std::string> levels = ReportFolderLevels(request);
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    ListFolder(levels, dirs, files);
    CJson json(buffer, capacity);
    json.Begin();
    json.AddInt("basedir_count", static_cast<int32_t>(levels.size()) - 1);
    json.AddInt("dir_count", static_cast<int32_t>(dirs.size()));
    json.AddInt("file_count", static_cast<int32_t>(files.size()));
    if (levels.size() > 1) {
        json.OpenArray("basedir");
        for (size_t i = 1; i < levels.size(); ++i) {
            json.AddElement(levels[i]);
        }
        json.CloseArray();
    }
    for (const auto& [key, names] : {std::pair{"dir", &dirs}, std::pair{"file", &files}}) {
        if (!names->empty()) {
            json.OpenArray(key);
            for (const std::string& name : *names) {
                json.AddElement(name);
            }
            json.CloseArray();
        }
    }
    return json.End();
}

int32_t GetReportFile(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    const std::vector<std::string> levels = ReportFolderLevels(request);
    std::string file;
    if (!GetQueryString(request, "file=", file) || file.find(".json") == std::string::npos) {
        return -1;
    }
    std::string path;
    for (const std::string& level : levels) {
        if (IsUnsafeName(level)) {
            return -1;
        }
        path += level;
        path += kPathSeparator;
    }
    if (IsUnsafeName(file)) {
        return -1;
    }
    path += file;
    return static_cast<int32_t>(ReadWholeFile(path, buffer, capacity));
}

void RegisterReportRoutes(CRamfile& routes, void* owner) {
    routes.AddGet("/report_dir.json", owner, GetReportDir);
    routes.AddGet("/report_file.json", owner, GetReportFile);
}

}  // namespace vantrel
