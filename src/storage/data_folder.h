#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr char kPathSeparator = '/';
// Folders created below the documents folder when no data folder is given.
inline constexpr std::string_view kMakerFolder = "Quillon";
inline constexpr std::string_view kProductFolder = "Vantrel";
// Longest name ListFolder reports, counting its terminating zero.
inline constexpr size_t kMaxListedNameBytes = 520;

// Fixes the process-wide data folder. A non-empty path is taken as it is (a separator is
// appended when missing; nothing is created). An empty path selects
// <documents>/Quillon/Vantrel/ and creates those folders.
void SetDataFolder(std::string_view path);

// The data folder, always ending with a separator; empty before SetDataFolder. Safe to call from
// any thread.
std::string DataFolder();

// Full path of a name relative to the data folder.
std::string DataPath(std::string_view name);

// Creates data/p1, then data/p1/p2 ... stopping at the first empty part; existing folders and
// creation failures are passed over. Returns the relative path of the deepest folder, each part
// followed by a separator ("TREND/2024/05/"), or "" when p1 is empty.
std::string MakeFolders(std::string_view p1, std::string_view p2 = {}, std::string_view p3 = {},
                        std::string_view p4 = {});

// Lists data/parts[0]/parts[1]/...: sub-folders into dirs, other entries into files, as bare
// UTF-8 names in the platform's order. Hidden entries (names starting with ".") and links are
// skipped. Both lists stay empty when the folder is missing or any part is empty, ".", "..",
// holds a separator or is a link: a listing never leaves the data folder.
void ListFolder(const std::vector<std::string>& parts, std::vector<std::string>& dirs,
                std::vector<std::string>& files);

// Whether the path relative to the data folder names an entry that exists and is reached
// without a link at any level, the entry itself included: only then does it lie in the data
// folder.
bool IsReachedWithoutLinks(std::string_view relative);

}  // namespace vantrel
