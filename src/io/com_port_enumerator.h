#pragma once

// The serial port list the connection dialog offers: COM1..COM20 in port order, each with the
// device bound to it and a description for the user.

#include <cstdint>
#include <map>
#include <string>

namespace vantrel {

class CCOMPortEnumerator {
  public:
    struct Entry {
        std::string name;         // "COM%d"
        std::string path;         // device bound to the number; empty when none
        std::string description;  // empty when no device is bound
    };

    // Gives newly attached devices their lasting numbers (kept in the data folder) and lists
    // every number.
    CCOMPortEnumerator();
    virtual ~CCOMPortEnumerator() = default;

    // Keyed by port index (port number - 1).
    const std::map<int32_t, Entry>& Entries() const { return entries_; }

  private:
    std::map<int32_t, Entry> entries_;
};

}  // namespace vantrel
