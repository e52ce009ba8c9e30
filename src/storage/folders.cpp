#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "storage/data_folder.h"
#include "storage/file_access.h"
#include "storage/utf8.h"

namespace vantrel {
namespace {

// A part that could lead the listing out of the data folder or to the wrong folder.
bool IsUnsafePart(std::string_view part) {
    return part.empty() || part == "." || part == ".." ||
           part.find(kPathSeparator) != std::string_view::npos ||
           part.find('\0') != std::string_view::npos;
}

bool IsFolder(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string MakeFoldersBelow(const std::string& base,
                             std::initializer_list<std::string_view> parts) {
    std::string relative;
    for (std::string_view part : parts) {
        if (part.empty()) {
            break;
        }
        relative += part;
        relative += kPathSeparator;
        // An existing folder, or one that cannot be made, shows later when a file is opened.
        mkdir((base + relative).c_str(), 0777);
    }
    return relative;
}

std::string MakeFolders(std::string_view p1, std::string_view p2, std::string_view p3,
                        std::string_view p4) {
    return MakeFoldersBelow(DataFolder(), {p1, p2, p3, p4});
}

void ListFolder(const std::vector<std::string>& parts, std::vector<std::string>& dirs,
                std::vector<std::string>& files) {
    dirs.clear();
    files.clear();
    std::string path = DataFolder();
    for (const std::string& part : parts) {
        if (IsUnsafePart(part)) {
            return;
        }
        path += part;
        path += kPathSeparator;
    }
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) {
        return;
    }
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        std::string_view name(entry->d_name);
        // Hidden entries include "." and "..".
        if (name.empty() || name.front() == '.') {
            continue;
        }
        if (name.size() + 1 > kMaxListedNameBytes || !IsValidUtf8(name)) {
            continue;
        }
        (IsFolder(folderFd, *entry) ? dirs : files).emplace_back(name);
    }
    closedir(folder);
}

}  // namespace vantrel
