#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vantrel {

// Who may read a file written through CStorage. Files holding secrets are created owner-only
// from the start, so no reader can slip in before the permissions are narrowed.
enum class FileVisibility { Shared, OwnerOnly };

// A file below the data folder, open for writing or for reading, used by one thread at a time.
// Writing goes to a hidden temporary file in the same folder; Close makes it durable and puts it
// in place of the named file in one step, so readers and crashes never see a half-written file.
class CStorage {
  public:
    static constexpr int32_t kClosed = 0;
    static constexpr int32_t kWrite = 1;
    static constexpr int32_t kRead = 2;

    CStorage() = default;
    CStorage(const CStorage&) = delete;
    CStorage& operator=(const CStorage&) = delete;
    // Closes the file as Close does.
    virtual ~CStorage();

    // Mode kWrite creates or replaces the file; any other mode opens an existing regular file
    // for reading. With absolute set, name is a complete path.
    bool Open(std::string_view name, int32_t mode, bool absolute = false,
              FileVisibility visibility = FileVisibility::Shared);
    // count, or -1 when not open for writing; a failed write abandons the file (the named file
    // keeps its old content) and closes.
    int64_t Write(const void* data, int64_t count);
    // Bytes read (0 at the end), or -1 when not open for reading; a failed read closes.
    int64_t Read(void* buffer, int64_t count);
    // Moves the read position forward; does nothing unless open for reading and count > 0.
    void Skip(int64_t count);
    // Closes; for a file written, it is flushed to disk and replaces the named file. false when
    // that failed (the named file is then left as it was).
    bool Close();

    int32_t Mode() const { return mode_; }

  private:
    void Abandon();

    std::FILE* file_ = nullptr;
    int32_t mode_ = kClosed;
    std::string path_;      // the named file
    std::string tempPath_;  // where a file being written lives until Close
};

}  // namespace vantrel
