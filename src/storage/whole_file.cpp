#include "storage/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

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
    if (capacity < 0 || !storage.Open(name, CStorage::kRead, absolute)) {
        return -1;
    }
    return storage.Read(buffer, capacity);
}

void RemoveFile(std::string_view name) {
    unlink(DataPath(name).c_str());
}

int64_t FileSize(std::string_view name, bool absolute) {
    int fd = OpenRegularForReading(ResolvePath(name, absolute));
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    int64_t size = fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
    close(fd);
    return size;
}

bool FileTime(std::string_view name, bool absolute, std::tm& time) {
    struct stat info {};
    if (stat(ResolvePath(name, absolute).c_str(), &info) != 0) {
        return false;
    }
    std::time_t modified = info.st_mtime;
    return gmtime_r(&modified, &time) != nullptr;
}

}  // namespace vantrel
