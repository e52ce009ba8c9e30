#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// An answer written piece by piece into the connection, for answers too long to be held whole
// in memory (CSV exports of whole recordings).
class CAnswerStream {
  public:
    virtual ~CAnswerStream() = default;
    // Writes the next piece into buffer, at most capacity bytes: its length, 0 once the answer
    // is complete, or -1 when it cannot be completed (the client then sees it cut off).
    virtual int32_t Next(char* buffer, int32_t capacity) = 0;
    // The file name a browser saves the answer under; empty for the request path.
    virtual std::string DownloadName() const { return {}; }
};

}  // namespace vantrel
