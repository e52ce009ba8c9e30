#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Faults listed for one file; a hostile file could otherwise hold hundreds of thousands.
inline constexpr size_t kMaxListedFaults = 1000;

struct ConfigFault {
    uint64_t line = 0;  // the file line a refused value ends on; 0 when tied to no line
    std::string text;
};

// Why a config file is refused, for a person who edits it by hand.
struct ConfigDetail {
    std::vector<ConfigFault> faults;  // in the order met; at most kMaxListedFaults
    size_t unlisted = 0;              // faults met beyond the listed ones
    std::string ignored;              // path of the first element outside the tree

    void Add(std::string text, uint64_t line = 0);
    // The first fault and how many others follow: one line for Log.txt and the error output.
    std::string Summary() const;
    // Every fault, one a line ("line 9: ..."); without line numbers for settings that exist
    // only in memory.
    std::string Lines(bool withLineNumbers = true) const;
};

// `<path>: "text" refused (accepted: what)`, the text cut short and stripped of control bytes so
// that the fault stays on one line.
std::string RefusedValue(std::string_view path, std::string_view text, std::string_view accepted);

// "a, b, c": the accepted names of an enumeration, or of a subset of it.
std::string JoinedNames(std::span<const std::string_view> names);

}  // namespace vantrel
