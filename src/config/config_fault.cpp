/*
 * Builds the texts that describe faults found in a config file. ConfigDetail keeps the first
 * kMaxListedFaults in full and only counts the rest. Summary renders them on one line, and Lines
 * renders one fault per line.
 */
#include "config/config_fault.h"

#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr size_t kShownValueBytes = 40;

std::string Described(const ConfigFault& fault, bool withLineNumber) {
    if (!withLineNumber || fault.line == 0)
        return fault.text;
    return "line " + std::to_string(fault.line) + ": " + fault.text;
}

std::string MoreFaults(size_t count) {
    return std::to_string(count) + (count == 1 ? " more fault" : " more faults");
}

}  // namespace

void ConfigDetail::Add(std::string text, uint64_t line) {
    if (faults.size() < kMaxListedFaults) {
        faults.push_back({line, std::move(text)});
    } else {
        ++unlisted;
    }
}

std::string ConfigDetail::Summary() const {
    if (faults.empty())
        return {};
    std::string summary = Described(faults.front(), true);
    // Counts the listed faults after the first plus the unlisted ones. For example, 3 listed and 2
    // unlisted give "line N: text; 4 more faults".
    const size_t others = faults.size() - 1 + unlisted;
    if (others > 0)
        summary += "; " + MoreFaults(others);
    return summary;
}

std::string ConfigDetail::Lines(bool withLineNumbers) const {
    std::string lines;
    for (const ConfigFault& fault : faults) {
        if (!lines.empty())
            lines += '\n';
        lines += Described(fault, withLineNumbers);
    }
    if (unlisted > 0)
        lines += '\n' + MoreFaults(unlisted);
    return lines;
}

std::string RefusedValue(std::string_view path, std::string_view text, std::string_view accepted) {
    // Shows the prefix Utf8PrefixLength gives within 40 bytes, with control characters replaced by
    // ? so the fault stays on one line. "..." is added when the value was cut.
    std::string shown(text.substr(0, Utf8PrefixLength(text, kShownValueBytes)));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    if (shown.size() < text.size())
        shown += "...";
    std::string fault(path);
    fault += ": \"" + shown + "\" refused (accepted: ";
    fault += accepted;
    fault += ')';
    return fault;
}

std::string JoinedNames(std::span<const std::string_view> names) {
    std::string joined;
    for (std::string_view name : names) {
        if (!joined.empty())
            joined += ", ";
        joined += name;
    }
    return joined;
}

}  // namespace vantrel
