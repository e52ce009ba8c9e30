/*
 * Whole-file helpers over CStorage and OpenRegularForReading. WriteWholeFile goes through
 * CStorage's temporary-file-and-rename path and logs any failure. ReadWholeFile reads one
 * bufferful. ReadFileText reads a file whole under a size limit and reports an oversize file or a
 * read error as Unreadable. CheckFile and FileTime only inspect a file.
 */
#include "storage/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/data_folder.h"
#include "storage/file_access.h"
#include "storage/log.h"
#include "storage/storage_file.h"

namespace vantrel {

int64_t WriteWholeFile(std::string_view name, const void* data, int64_t length,
                       FileVisibility visibility) {
    CStorage storage;
    // A negative length would equal Write's failure value; refuse it before touching the file.
    if (length < 0 || !storage.Open(name, CStorage::kWrite, false, visibility) ||
        storage.Write(data, length) != length || !storage.Close()) {
        LogFileError(name);
        return -1;
    }
    return length;
}

int64_t ReadWholeFile(std::string_view name, void* buffer, int64_t capacity, bool absolute) {
    CStorage storage;
    // A single Read: a file longer than capacity yields capacity bytes and the rest stays unread.
    if (capacity < 0 || !storage.Open(name, CStorage::kRead, absolute)) {
        return -1;
    }
    return storage.Read(buffer, capacity);
}

void RemoveFile(std::string_view name) {
    unlink(DataPath(name).c_str());
}

FileCheck CheckFile(std::string_view name, bool absolute) {
    FileCheck check;
    const int fd = OpenRegularForReading(ResolvePath(name, absolute), check);
    if (fd >= 0)
        close(fd);
    return check;
}

FileCheck ReadFileText(std::string_view name, int64_t maxBytes, std::string& text, bool absolute) {
    text.clear();
    FileCheck check;
    const int fd = OpenRegularForReading(ResolvePath(name, absolute), check);
    if (fd < 0)
        return check;
    const auto refuse = [&check, &text](std::string reason) {
        text.clear();
        check.status = FileStatus::Unreadable;
        check.reason = std::move(reason);
    };
    // A file already over the limit at opening is refused without reading.
    if (check.size > maxBytes) {
        refuse("larger than " + std::to_string(maxBytes) + " bytes");
    } else {
        // Room for one byte more than fstat saw: a file that grew meanwhile is read on, up to
        // one byte past the limit, which shows it grew too large.
        text.resize(static_cast<size_t>(check.size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == text.size()) {
                if (static_cast<int64_t>(got) > maxBytes) {
                    refuse("larger than " + std::to_string(maxBytes) + " bytes");
                    break;
                }
                // Capacity doubles but stops at maxBytes + 1. For example, with maxBytes 100 and a
                // file seen as 10 bytes, it goes 11, 22, 44, 88, 101; filling all 101 proves the
                // file exceeds the limit.
                text.resize(std::min(text.size() * 2, static_cast<size_t>(maxBytes) + 1));
            }
            const ssize_t count = read(fd, text.data() + got, text.size() - got);
            // A read interrupted by a signal is retried.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                refuse("cannot be read: " + std::string(std::strerror(errno)));
                break;
            }
            if (count == 0)
                break;
            got += static_cast<size_t>(count);
        }
        // text shrinks to the bytes actually read and size reports them, which may differ from the
        // size seen at opening.
        if (check.status == FileStatus::Readable) {
            text.resize(got);
            check.size = static_cast<int64_t>(got);
        }
    }
    close(fd);
    return check;
}

bool FileTime(std::string_view name, bool absolute, std::tm& time) {
    struct stat info {};
    if (stat(ResolvePath(name, absolute).c_str(), &info) != 0) {
        return false;
    }
    std::time_t modified = info.st_mtime;
    // The modification time as UTC broken-down time, not local time.
    return gmtime_r(&modified, &time) != nullptr;
}

}  // namespace vantrel
