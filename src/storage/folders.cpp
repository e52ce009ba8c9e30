#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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

enum class EntryKind { Folder, Link, Other };

EntryKind KindOf(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return EntryKind::Folder;
    }
    if (entry.d_type == DT_LNK) {
        return EntryKind::Link;
    }
    struct stat info {};
    if (entry.d_type != DT_UNKNOWN ||
        fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::Other;
    }
    return S_ISDIR(info.st_mode)   ? EntryKind::Folder
           : S_ISLNK(info.st_mode) ? EntryKind::Link
                                   : EntryKind::Other;
}

// Opens data/parts[0]/parts[1]/... one level at a time, never through a link: a link planted
// in the data folder could lead anywhere. -1 when a part is unsafe, missing, not a folder or a
// link.
int OpenFolderBelowData(const std::vector<std::string>& parts) {
    if (std::ranges::any_of(parts, IsUnsafePart)) {
        return -1;
    }
    int folder = open(DataFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : parts) {
        if (folder < 0) {
            break;
        }
        const int next =
            openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        folder = next;
    }
    return folder;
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
    const int folderFd = OpenFolderBelowData(parts);
    DIR* folder = folderFd >= 0 ? fdopendir(folderFd) : nullptr;
    if (folder == nullptr) {
        if (folderFd >= 0) {
            close(folderFd);
        }
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        std::string_view name(entry->d_name);
        // Hidden entries include "." and "..".
        if (name.empty() || name.front() == '.') {
            continue;
        }
        if (name.size() + 1 > kMaxListedNameBytes || !IsValidUtf8(name)) {
            continue;
        }
        // A link is neither: what it names may lie outside the data folder.
        const EntryKind kind = KindOf(folderFd, *entry);
        if (kind != EntryKind::Link) {
            (kind == EntryKind::Folder ? dirs : files).emplace_back(name);
        }
    }
    closedir(folder);
}

bool IsReachedWithoutLinks(std::string_view relative) {
    const std::string base = DataFolder();
    for (size_t end = 0; end != std::string_view::npos;) {
        end = relative.find(kPathSeparator, end + 1);
        struct stat info {};
        const std::string path = base + std::string(relative.substr(0, end));
        if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
            return false;
        }
    }
    return true;
}

}  // namespace vantrel
