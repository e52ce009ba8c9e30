#include "web/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>

#include "storage/whole_file.h"

namespace vantrel {

namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using ResolvedPath = std::unique_ptr<char, FreeDeleter>;

}  // namespace

std::string FilePart(const char* requestPath) {
    std::string path(requestPath);
    path.resize(std::min(path.find('?'), path.size()));
    if (path.find("..") != std::string::npos)
        return {};
    return path;
}

std::string StaticFiles::Resolve(const char* requestPath) const {
    const std::string path = FilePart(requestPath);
    if (path.empty())
        return {};
    const ResolvedPath resolvedFolder(realpath(folder_.c_str(), nullptr));
    const ResolvedPath resolvedFile(realpath((folder_ + path).c_str(), nullptr));
    if (!resolvedFolder || !resolvedFile)
        return {};
    const std::string_view base(resolvedFolder.get());
    const std::string_view file(resolvedFile.get());
    // Strictly below the folder: a link that leads out of it, or the folder itself, is refused.
    const bool below = file.size() > base.size() && file.starts_with(base) &&
                       (base.back() == '/' || file[base.size()] == '/');
    return below ? std::string(file) : std::string();
}

int32_t StaticFiles::Size(const char* requestPath) const {
    // A path that names no regular file, such as a virtual file's, is refused with one stat
    // before the dearer resolution of links.
    FileIdentity identity;
    if (!Identify(requestPath, identity))
        return -1;
    const std::string file = Resolve(requestPath);
    // A file of the folder that cannot be read is as good as none: the answer is 404.
    const FileCheck check = file.empty() ? FileCheck{} : CheckFile(file, true);
    const int64_t size = check.status == FileStatus::Readable ? check.size : -1;
    return size > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(size);
}

bool StaticFiles::Time(const char* requestPath, HttpDate& date) const {
    const std::string file = Resolve(requestPath);
    std::tm fields{};
    if (file.empty() || !FileTime(file, true, fields))
        return false;
    date = HttpDateFromTm(fields);
    return true;
}

int32_t StaticFiles::Read(const char* requestPath, char* buffer, int32_t capacity) const {
    const std::string file = Resolve(requestPath);
    return file.empty() ? -1 : static_cast<int32_t>(ReadWholeFile(file, buffer, capacity, true));
}

bool StaticFiles::Identify(const char* requestPath, FileIdentity& identity) const {
    const std::string path = FilePart(requestPath);
    struct stat info {};
    if (path.empty() || stat((folder_ + path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return true;
}

std::string StaticFiles::ChooseFolder() {
    const int fd = open("html/index.html", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "../html/";
    close(fd);
    return "html/";
}

}  // namespace vantrel
