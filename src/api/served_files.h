#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// What the trend and report pages may reach below their top folder (TREND, RPT_JSON): the
// folder levels "s1=" .. "s5=" and a file name, both taken from the request unchanged.

// Folder levels a request can name.
inline constexpr int kFolderParameters = 5;

// The values of "s1=", "s2=", ... up to the first key missing.
std::vector<std::string> FolderParameters(std::string_view request);

// A level or file name may be served only when it is not empty, does not begin with "." (".",
// "..", and hidden names such as the temporary file of an interrupted write) and holds no path
// separator or zero byte.
bool IsServableName(std::string_view name);

// top/<levels>/<file>, relative to the data folder; false when any part may not be served, or
// the file is missing or reached through a link.
bool ServedFilePath(std::string_view top, std::string_view request, std::string_view file,
                    std::string& path);

// The folder listing answer below top: "basedir_count", "dir_count", "file_count" and the
// non-empty lists "basedir", "dir", "file". A folder that may not be served lists nothing.
int32_t FolderListingJson(std::string_view top, std::string_view request, char* buffer,
                          int32_t capacity);

}  // namespace vantrel
