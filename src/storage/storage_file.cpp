/*
 * Implements CStorage as a stream over a descriptor. Open either creates a fresh temporary file
 * beside the target (kWrite) or opens the existing regular file. Write and Read go through that
 * stream, and a failed write calls Abandon, which deletes the temporary file. Close on a written
 * file flushes and fsyncs it, renames it over the target and then syncs the folder, so the target
 * changes only once every byte is on disk.
 */
#include "storage/storage_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "storage/data_folder.h"
#include "storage/file_access.h"
#include "storage/temp_files.h"

namespace vantrel {
namespace {

// A name collision (EEXIST) just draws the next name; after 16 collisions in a row CreateTemp
// gives up with -1.
constexpr int kTempNameAttempts = 16;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind(kPathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// O_EXCL makes open fail rather than reuse a file another writer already created under that name;
// any error other than EEXIST is returned at once.
int CreateTemp(const std::string& path, FileVisibility visibility, std::string& tempPath) {
    const mode_t permissions = visibility == FileVisibility::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        tempPath = TempPathFor(path);
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Makes the rename itself survive a power loss.
void SyncFolder(const std::string& path) {
    std::string folder = FolderOf(path);
    // A path without a separator lies in the current folder.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

CStorage::~CStorage() {
    Close();
}

bool CStorage::Open(std::string_view name, int32_t requested, bool absolute,
                    FileVisibility visibility) {
    // Reopening first finishes any earlier file, which for a written one commits it.
    Close();
    path_ = ResolvePath(name, absolute);
    int fd = -1;
    if (requested == kWrite) {
        fd = CreateTemp(path_, visibility, tempPath_);
    } else {
        tempPath_.clear();
        FileCheck ignored;
        fd = OpenRegularForReading(path_, ignored);
    }
    if (fd < 0) {
        return false;
    }
    // No stream owns the descriptor yet, so on failure it is closed by hand and the empty
    // temporary file removed.
    file_ = fdopen(fd, requested == kWrite ? "wb" : "rb");
    if (file_ == nullptr) {
        close(fd);
        if (!tempPath_.empty()) {
            unlink(tempPath_.c_str());
        }
        return false;
    }
    mode_ = requested == kWrite ? kWrite : kRead;
    return true;
}

int64_t CStorage::Write(const void* data, int64_t count) {
    if (mode_ != kWrite || count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    if (std::fwrite(data, 1, static_cast<size_t>(count), file_) != static_cast<size_t>(count)) {
        Abandon();
        return -1;
    }
    return count;
}

int64_t CStorage::Read(void* buffer, int64_t count) {
    if (mode_ != kRead || count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    // A short count without a stream error is the end of the file and is returned as is.
    if (got < static_cast<size_t>(count) && std::ferror(file_)) {
        Close();
        return -1;
    }
    return static_cast<int64_t>(got);
}

void CStorage::Skip(int64_t count) {
    if (mode_ == kRead && count > 0) {
        fseeko(file_, static_cast<off_t>(count), SEEK_CUR);
    }
}

bool CStorage::Close() {
    if (mode_ == kClosed) {
        return true;
    }
    if (mode_ == kRead) {
        std::fclose(file_);
        file_ = nullptr;
        mode_ = kClosed;
        return true;
    }
    // fflush moves stdio's buffer into the kernel and fsync pushes it to disk; only after both may
    // the rename make the content visible.
    bool durable = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    mode_ = kClosed;
    // On any failure the target keeps its old content and the temporary file is deleted.
    if (!durable || !closed || rename(tempPath_.c_str(), path_.c_str()) != 0) {
        unlink(tempPath_.c_str());
        return false;
    }
    SyncFolder(path_);
    return true;
}

void CStorage::Abandon() {
    std::fclose(file_);
    file_ = nullptr;
    mode_ = kClosed;
    unlink(tempPath_.c_str());
}

}  // namespace vantrel
