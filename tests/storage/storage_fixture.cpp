/*
 * Helpers shared by the storage tests. MakeTempFolder creates a unique folder with mkdtemp.
 * ScratchDataFolder makes such a folder, points the data folder at it and removes it in its
 * destructor; StorageTest creates one per test. EnvOverride and FileSizeLimit save a process-wide
 * setting in the constructor and restore it in the destructor. ReadText, WriteText and AllEntries
 * access files without reporting errors.
 */
#include "storage_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "storage/log.h"

namespace vantrel::test {

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-storage-XXXXXX");
    // mkdtemp replaces XXXXXX in place, so the string serves as its buffer. On failure the test is
    // marked failed and "" is returned.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    return pattern + "/";
}

ScratchDataFolder::ScratchDataFolder() : path_(MakeTempFolder()) {
    SetDataFolder(path_);
}

ScratchDataFolder::~ScratchDataFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDataFolder::Read(const std::string& relative) const {
    return ReadText(path_ + relative);
}

bool ScratchDataFolder::Exists(const std::string& relative) const {
    return std::filesystem::exists(path_ + relative);
}

std::vector<std::string> LogMessages(const ScratchDataFolder& folder) {
    // sizeof counts the terminator, so subtracting 1 gives the 20-character prefix.
    constexpr size_t kTimePrefix = sizeof "yyyy/mm/dd hh:mm:ss " - 1;
    std::istringstream log(folder.Read(std::string(kLogFileName)));
    std::vector<std::string> messages;
    for (std::string line; std::getline(log, line);) {
        // With min, substr never starts past the end, so a line shorter than the prefix becomes ""
        // instead of throwing.
        messages.push_back(line.substr(std::min(kTimePrefix, line.size())));
    }
    return messages;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // For a missing file the stream fails, both iterators are equal, and "" is returned.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> AllEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

EnvOverride::EnvOverride(const char* variable, std::optional<std::string> value) : name_(variable) {
    // The old value is copied before setenv can replace the string that getenv returned.
    if (const char* old = std::getenv(variable)) {
        saved_ = old;
    }
    if (value) {
        setenv(variable, value->c_str(), 1);
    } else {
        unsetenv(variable);
    }
}

EnvOverride::~EnvOverride() {
    if (saved_) {
        setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // Without ignoring SIGXFSZ, a write past the limit would kill the process; with it ignored,
    // the write fails and returns an error.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit drops. The hard limit stays, so the destructor may raise the soft limit
    // back.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace vantrel::test
