/*
 * Turns names into paths and opens files for reading while telling a missing file apart from one
 * that is there but unusable. OpenRegularForReading fills a FileCheck that callers read alongside
 * the returned descriptor.
 */
#include "storage/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/data_folder.h"

namespace vantrel {

std::string ResolvePath(std::string_view name, bool absolute) {
    return absolute ? std::string(name) : DataPath(name);
}

int OpenRegularForReading(const std::string& path, FileCheck& check) {
    // Resetting check first keeps fields from an earlier call from surviving into this one.
    check = FileCheck{};
    const auto refuse = [&check](std::string_view why) {
        check.status = FileStatus::Unreadable;
        check.reason = "cannot be read: " + std::string(why);
        return -1;
    };
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        // A dangling link makes open fail with ENOENT while lstat still finds the link, so the
        // link is reported Unreadable; only when lstat also fails does the check stay Absent.
        if (error == ENOENT && lstat(path.c_str(), &link) != 0)
            return -1;
        return refuse(std::strerror(error));
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // If fstat itself failed, info stays zeroed, so folder is false and the reason given is
        // "not a regular file".
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        return refuse(folder ? std::strerror(EISDIR) : "not a regular file");
    }
    check.status = FileStatus::Readable;
    check.size = static_cast<int64_t>(info.st_size);
    return fd;
}

}  // namespace vantrel
