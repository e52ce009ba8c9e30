/*
 * Gives lowercase names of FileStatus values for messages, with "?" for any value outside the
 * enum.
 */
#include "storage/file_status.h"

namespace vantrel {

std::string_view to_string(FileStatus status) {
    switch (status) {
        case FileStatus::Readable:
            return "readable";
        case FileStatus::Absent:
            return "absent";
        case FileStatus::Unreadable:
            return "unreadable";
    }
    return "?";
}

}  // namespace vantrel
