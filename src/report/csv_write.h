#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "storage/storage_file.h"

namespace vantrel {

// Longest CSV line, line end excluded; a field beyond it is cut.
inline constexpr std::size_t kCsvLineBytes = 262144;

// Writes a CSV file line by line below the data folder. Fields go out exactly as given (no
// quotes, no escapes): callers that may pass commas or line breaks quote them first. After a
// failed Open every call is ignored.
class CCsvWrite {
  public:
    CCsvWrite();
    CCsvWrite(const CCsvWrite&) = delete;
    CCsvWrite& operator=(const CCsvWrite&) = delete;
    // Closes the file (which puts it in place).
    virtual ~CCsvWrite();

    // Creates name.csv, or name_S.csv when name.csv cannot be created.
    bool Open(std::string_view name);
    void AddField(std::string_view text);
    // Writes the line without its last comma, then CR LF.
    void EndLine();
    void EndLineAndClose();

    bool Ok() const { return ok != 0; }

  private:
    uint8_t ok = 0;
    CStorage storage;
    std::unique_ptr<char[]> line;
    std::size_t length = 0;
};

}  // namespace vantrel
