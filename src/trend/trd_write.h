#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "config/recorder_settings.h"
#include "sample/tick_record.h"
#include "trend/trd_reader.h"

namespace vantrel {

struct PenData;

// Top folder of the trend files below the data folder.
inline constexpr std::string_view kTrendFolder = "TREND";

// "yyyymmddhhmmssmmm" with "S" (standard time) or "D" (daylight saving) when known, then ".TRD".
std::string TrdFileName(const TickRecord& tick);
// The year, month and (for storing rates below 10 s) day folder levels of a file.
struct TrdFolderLevels {
    std::string year, month, day;
};
TrdFolderLevels TrdFolder(RecordSpeed speed, const TickRecord& tick);

// Writes, reads and amends TRD files. Made per call, used by one thread.
class CTrdWrite {
  public:
    // Writes one file from the blocks (oldest first, at least one), named after the oldest. The
    // file appears complete under its name or not at all; false when it could not be written
    // (the caller reports it).
    bool WriteBlocks(const RecorderSettings& settings,
                     const std::deque<std::unique_ptr<PenData>>& blocks);

    // The whole file at path (relative to the data folder) as JSON in buffer; its length, or -1.
    int32_t ReadAsJson(std::string_view path, char* buffer, int32_t capacity);

    // Adds a comment for trend record pos to the stored file. The amended file replaces the old
    // one in one step, so a failure leaves the old file as it was; a failure to write it is
    // logged with the file's name.
    bool AddCommentToFile(std::string_view path, int32_t pos, uint32_t color,
                          std::string_view text);

    // Why the last ReadAsJson or AddCommentToFile failed.
    TrdError LastError() const { return lastError_; }
    // The file the last WriteBlocks wrote or tried to write, below the data folder.
    const std::string& Path() const { return lastPath_; }

  private:
    bool Fail(TrdError error);
    // Fails with the error after logging that the named file could not be rewritten.
    bool FailWrite(std::string_view path, TrdError error);

    TrdError lastError_ = TrdError::None;
    std::string lastPath_;
};

}  // namespace vantrel
