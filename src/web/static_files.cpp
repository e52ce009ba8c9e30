#include "web/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace vantrel {

namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using ResolvedPath = std::unique_ptr<char, FreeDeleter>;

class FileHandle {
  public:
    explicit FileHandle(int handle) : fd(handle) {}
    ~FileHandle() {
        if (fd >= 0)
            close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd; }

  private:
    int fd;
};

}  // namespace

int StaticFiles::OpenInside(const char* requestPath) const {
    std::string path(requestPath);
    path.resize(std::min(path.find('?'), path.size()));
    if (path.find("..") != std::string::npos)
        return -1;
    const std::string file = folder + path;
    const ResolvedPath resolvedFolder(realpath(folder.c_str(), nullptr));
    const ResolvedPath resolvedFile(realpath(file.c_str(), nullptr));
    if (!resolvedFolder || !resolvedFile)
        return -1;
    const size_t folderLength = std::strlen(resolvedFolder.get());
    // The folder itself, or anything reached through a link that leaves it, is refused.
    const bool inside = std::strncmp(resolvedFile.get(), resolvedFolder.get(), folderLength) == 0 &&
                        (resolvedFile.get()[folderLength] == '/' ||
                         (folderLength == 1 && resolvedFile.get()[1] != 0));
    if (!inside)
        return -1;
    // O_NONBLOCK keeps a FIFO from stalling the connection; only regular files pass the check.
    const int fd = open(resolvedFile.get(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int32_t StaticFiles::Size(const char* requestPath) const {
    const FileHandle file(OpenInside(requestPath));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0)
        return -1;
    if (status.st_size > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(status.st_size);
}

bool StaticFiles::Time(const char* requestPath, HttpDate& date) const {
    const FileHandle file(OpenInside(requestPath));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0)
        return false;
    date = HttpDateFromUnix(status.st_mtim.tv_sec);
    return true;
}

int32_t StaticFiles::Read(const char* requestPath, char* buffer, int32_t capacity) const {
    const FileHandle file(OpenInside(requestPath));
    if (file.Get() < 0)
        return -1;
    int32_t total = 0;
    while (total < capacity) {
        const ssize_t count =
            read(file.Get(), buffer + total, static_cast<size_t>(capacity - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        total += static_cast<int32_t>(count);
    }
    return total;
}

std::string StaticFiles::ChooseFolder() {
    const int fd = open("html/index.html", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "../html/";
    close(fd);
    return "html/";
}

}  // namespace vantrel
