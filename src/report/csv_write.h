#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/storage_file.h"

namespace vantrel {

// Longest CSV line, line end excluded; a field beyond it is cut.
inline constexpr std::size_t kCsvLineBytes = 262144;

// Writes a CSV file line by line below the data folder. Fields go out exactly as given (no
// quotes, no escapes): callers that may pass commas or line breaks quote them first. After a
// failed Open every call is ignored. A file that cannot be created or written is logged with
// its name.
class CCsvWrite {
  public:
    CCsvWrite();
    CCsvWrite(const CCsvWrite&) = delete;
    CCsvWrite& operator=(const CCsvWrite&) = delete;
    // Closes the file as EndLineAndClose does, without ending the line.
    virtual ~CCsvWrite();

    // Creates base.csv, or base_S.csv when base.csv cannot be created.
    bool Open(std::string_view base);
    void AddField(std::string_view text);
    // Writes the line without its last comma, then CR LF.
    void EndLine();
    void EndLineAndClose();

    bool Ok() const { return ok_ != 0; }

  private:
    // Closes the file, which puts it in place.
    void Close();

    uint8_t ok_ = 0;
    bool failed_ = false;  // a write was refused
    std::string name_;     // of the file opened, below the data folder
    CStorage storage_;
    std::unique_ptr<char[]> line_;
    std::size_t length_ = 0;
};

}  // namespace vantrel
