#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/data_folder.h"

namespace vantrel::test {

// A fresh, empty folder under the system's temporary folder, ending with a separator.
std::string MakeTempFolder();

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Every name in a folder, hidden ones included, sorted.
std::vector<std::string> AllEntries(const std::string& folder);

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvOverride {
  public:
    EnvOverride(const char* name, std::optional<std::string> value);
    ~EnvOverride();
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A file size limit for the life of the object: the disk then refuses bytes part-way as a full
// disk would. Log.txt stays writable while it is shorter than the limit.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

// Points the data folder at a fresh temporary folder for the life of the object, which removes
// the folder again. Path() ends with a separator.
class ScratchDataFolder {
  public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Whole content of a file below the folder; "" when missing.
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

  private:
    std::string path_;
};

// The lines of the folder's Log.txt without their time prefix.
std::vector<std::string> LogMessages(const ScratchDataFolder& folder);

// Each test works in its own data folder, removed afterwards.
class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace();
        folder_ = scratch_->Path();
    }
    void TearDown() override { scratch_.reset(); }

    std::optional<ScratchDataFolder> scratch_;
    std::string folder_;
};

}  // namespace vantrel::test
