/*
 * Turns request parameters into paths below a top folder: FolderParameters collects s1= to s5=,
 * IsServableName vets each part, ServedFilePath joins the parts and refuses a path reached through
 * a link, and FolderListingJson lists a folder as JSON.
 */
#include "api/served_files.h"

#include <algorithm>
#include <utility>

#include "json/json.h"
#include "storage/storage.h"
#include "web/query.h"

namespace vantrel {

std::vector<std::string> FolderParameters(std::string_view request) {
    std::vector<std::string> levels;
    // Collecting stops at the first missing key, e.g. s1 and s3 without s2 give only s1.
    for (int n = 1; n <= kFolderParameters; ++n) {
        const std::string key = "s" + std::to_string(n) + "=";
        std::string value;
        if (!GetQueryString(request, key, value)) {
            break;
        }
        levels.push_back(std::move(value));
    }
    return levels;
}

bool IsServableName(std::string_view name) {
    // The separator set is built with an explicit length of 3 so the zero byte belongs to it; a
    // plain literal would end at that zero.
    return !name.empty() && name.front() != '.' &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool ServedFilePath(std::string_view top, std::string_view request, std::string_view file,
                    std::string& path) {
    path = top;
    // Each level is tested before it is appended; on false, path is left holding the part built so
    // far.
    for (const std::string& level : FolderParameters(request)) {
        if (!IsServableName(level)) {
            return false;
        }
        path += kPathSeparator;
        path += level;
    }
    if (!IsServableName(file)) {
        return false;
    }
    path += kPathSeparator;
    path += file;
    // A link planted in the data folder could lead anywhere.
    return IsReachedWithoutLinks(path);
}

int32_t FolderListingJson(std::string_view top, std::string_view request, char* buffer,
                          int32_t capacity) {
    const std::vector<std::string> levels = FolderParameters(request);
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    // A refused level leaves dirs and files empty, but basedir still echoes the levels as asked.
    if (std::ranges::all_of(levels, IsServableName)) {
        std::vector<std::string> parts{std::string(top)};
        parts.insert(parts.end(), levels.begin(), levels.end());
        ListFolder(parts, dirs, files);
    }
    CJson json(buffer, capacity);
    json.Begin();
    json.AddInt("basedir_count", static_cast<int32_t>(levels.size()));
    json.AddInt("dir_count", static_cast<int32_t>(dirs.size()));
    json.AddInt("file_count", static_cast<int32_t>(files.size()));
    const std::pair<std::string_view, const std::vector<std::string>*> lists[] = {
        {"basedir", &levels}, {"dir", &dirs}, {"file", &files}};
    for (const auto& [name, list] : lists) {
        // Empty lists are left out, while their counts are still given above.
        if (list->empty()) {
            continue;
        }
        json.OpenArray(name);
        for (const std::string& entry : *list) {
            json.AddElement(entry);
        }
        json.CloseArray();
    }
    return json.End();
}

}  // namespace vantrel
