/*
 * Reads a config file whole into a caller's buffer after checking that it exists and is not too
 * large, and gives each resulting status a one-line detail text. A status other than Read always
 * leaves the buffer empty.
 */
#include "config/config_file.h"

#include "storage/whole_file.h"

namespace vantrel {

std::string_view to_string(ConfigFileStatus status) {
    switch (status) {
        case ConfigFileStatus::Absent:
            return "File not found.";
        case ConfigFileStatus::Read:
            return "File read.";
        case ConfigFileStatus::Unreadable:
            return "File not readable.";
        case ConfigFileStatus::TooLarge:
            return "File too large.";
    }
    return "?";
}

ConfigFileStatus ReadConfigFile(std::string_view name, bool absolute, std::vector<char>& text) {
    text.clear();
    const FileCheck file = CheckFile(name, absolute);
    if (file.status != FileStatus::Readable)
        return file.status == FileStatus::Absent ? ConfigFileStatus::Absent
                                                 : ConfigFileStatus::Unreadable;
    const int64_t size = file.size;
    if (size > kConfigReadBytes)
        return ConfigFileStatus::TooLarge;
    if (size == 0)
        return ConfigFileStatus::Read;
    // One byte more than expected shows a file that grew since its size was taken.
    text.resize(static_cast<size_t>(size) + 1);
    const int64_t read =
        ReadWholeFile(name, text.data(), static_cast<int64_t>(text.size()), absolute);
    if (read < 0) {
        text.clear();
        return ConfigFileStatus::Unreadable;
    }
    // The buffer is one byte longer than the size, so the read can exceed the limit only when the
    // size equalled it and the file grew. For example, a size of 16 MiB followed by a read of 16
    // MiB plus one byte.
    if (read > kConfigReadBytes) {
        text.clear();
        return ConfigFileStatus::TooLarge;
    }
    // Shrinks the buffer to the bytes actually read, which can be fewer than the size taken if the
    // file shrank meanwhile.
    text.resize(static_cast<size_t>(read));
    return ConfigFileStatus::Read;
}

}  // namespace vantrel
