#include "storage/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>

#include "storage/data_folder.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

// Leaves room in a 255-byte file name for the temporary file's prefix and suffix.
constexpr size_t kTempBaseBytes = 200;
constexpr std::string_view kTempMarker = ".tmp-";

std::atomic<uint64_t> tempCounter{0};

// A decimal number as to_string writes it: digits only, no leading zero, within range.
template <typename T>
bool ParseDecimal(std::string_view text, T& value) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool IsRunning(pid_t pid) {
    // EPERM: the process exists but belongs to someone else.
    return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

// In the target's folder, so the final rename never crosses file systems; hidden, so folder
// listings never show a file being written.
std::string TempPathFor(const std::string& path) {
    const size_t slash = path.rfind(kPathSeparator);
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart, kTempBaseBytes) +
           std::string(kTempMarker) + std::to_string(getpid()) + "-" +
           std::to_string(tempCounter.fetch_add(1));
}

pid_t TempFileOwner(std::string_view name) {
    const size_t marker = name.rfind(kTempMarker);
    // The dot, then a base of 1..kTempBaseBytes bytes, then the marker.
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos || marker < 2 ||
        marker - 1 > kTempBaseBytes) {
        return 0;
    }
    const std::string_view numbers = name.substr(marker + kTempMarker.size());
    const size_t dash = numbers.find('-');
    pid_t pid = 0;
    uint64_t counter = 0;
    if (dash == std::string_view::npos || !ParseDecimal(numbers.substr(0, dash), pid) ||
        !ParseDecimal(numbers.substr(dash + 1), counter) || pid <= 0) {
        return 0;
    }
    return pid;
}

int32_t RemoveStaleTempFiles() {
    namespace fs = std::filesystem;
    const std::string root = DataFolder();
    if (root.empty()) {
        return 0;
    }
    int32_t removed = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                             error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        if (it->symlink_status(statusError).type() != fs::file_type::regular) {
            continue;
        }
        const pid_t owner = TempFileOwner(it->path().filename().native());
        if (owner == 0 || IsRunning(owner)) {
            continue;
        }
        if (unlink(it->path().c_str()) == 0) {
            ++removed;
            Trace("Removed stale temporary file %s\n", it->path().c_str());
        }
    }
    return removed;
}

}  // namespace vantrel
