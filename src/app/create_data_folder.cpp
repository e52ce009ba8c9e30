#include "app/create_data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storage/data_folder.h"

namespace vantrel {
namespace {

constexpr mode_t kOwnerOnly = 0700;

// Creates one folder; an existing folder is fine, an existing file is not.
bool MakeFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), kOwnerOnly) == 0)
        return true;
    int reason = errno;
    if (reason == EEXIST) {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
        reason = ENOTDIR;
    }
    error = folder + ": " + std::strerror(reason);
    return false;
}

}  // namespace

bool CreateDataFolder(const std::string& path, std::string& error) {
    // Each parent in turn, from the first separator that follows a name.
    for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        if (path[end - 1] != '/' && !MakeFolder(path.substr(0, end), error))
            return false;
    }
    return path.back() == '/' || MakeFolder(path, error);
}

bool SetUpDataFolder(const std::string& path) {
    std::string error;
    if (!path.empty() && !CreateDataFolder(path, error)) {
        std::fprintf(stderr, "Vantrel cannot create its data folder %s\n", error.c_str());
        return false;
    }
    SetDataFolder(path);
    return true;
}

}  // namespace vantrel
