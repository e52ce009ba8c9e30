#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class CRamfile;

// GET /trend_range.json?from=<t>&to=<t>&cursor=<n>, t being local time as the 17 digits that
// begin a TRD file name (yyyymmddhhmmssmmm). The stored files that may hold blocks of the range
// are answered one per request, so that a long range never holds the route table for more than
// one file's read: {"Count", "Cursor", "Next" (-1 after the last), "Levels", "File", "Trd" (the
// file as trend_file.json gives it)}. It takes no lock of the trend worker: the files it reads
// are complete.
void RegisterTrendRangeApi(CRamfile& routes);

int32_t TrendRangeJson(const char* request, char* buffer, int32_t capacity, void* owner);

// A stored TRD file below TREND: its folder levels and its name.
struct StoredTrdFile {
    std::vector<std::string> levels;
    std::string name;
};

// The files that may hold blocks from from to to (17-digit times), oldest first: every file
// that starts within the range and the last one that starts before it, which may run into it.
std::vector<StoredTrdFile> TrdFilesInRange(std::string_view from, std::string_view to);

}  // namespace vantrel
