/*
 * Answers /trend_range.json, which pages through the stored TRD files that cover a span of time,
 * one file per request chosen by "cursor=". TrdFilesInRange walks TREND/yyyy/mm/dd through
 * Collect, skipping folders outside the bounds, and sorts by name, whose 17 leading digits are the
 * file's start time. It keeps the files that start no later than "to", plus the last one that
 * starts before "from", which may reach into the range. TrendRangeJson checks both times, reports
 * the count and the next cursor, and embeds the chosen file's JSON through AddTrd.
 */
#include "api/trend_range_api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "api/served_files.h"
#include "json/json.h"
#include "storage/storage.h"
#include "trend/trd_write.h"
#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {

namespace {

// yyyymmddhhmmssmmm, the start of every TRD file name.
constexpr size_t kTimeDigits = 17;
// TREND/yyyy/mm/dd: the day level is the deepest one.
constexpr size_t kFolderDepth = 3;
// How long before a range a file that reaches into it may begin. A file holds at most 50000
// blocks: 2.9 days at 5 s, the slowest rate with day folders, and 35 days at 1 min; files of
// slower rates that began longer ago are not looked for.
constexpr int kLookBackDays = 40;
constexpr std::string_view kTrdMark = ".TRD";
constexpr std::string_view kTrdKey = "\"Trd\":";
constexpr std::string_view kNull = "null";
// Room kept after the file's JSON for the closing bracket and the terminating zero.
constexpr int32_t kCloseRoom = 2;

bool IsDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The caller has already checked the digits; "0412" gives 412.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::chrono::year_month_day DateOf(std::string_view time) {
    return {std::chrono::year{Number(time.substr(0, 4))},
            std::chrono::month{static_cast<unsigned>(Number(time.substr(4, 2)))},
            std::chrono::day{static_cast<unsigned>(Number(time.substr(6, 2)))}};
}

// The time must be exactly 17 digits, and its date part must be a real calendar day: a day past
// the end of its month fails ok().
bool IsTime(std::string_view time) {
    return time.size() == kTimeDigits && IsDigits(time) && DateOf(time).ok();
}

// yyyymmdd of the day kLookBackDays before time.
std::string LookBackDay(std::string_view time) {
    // The subtraction is done in sys_days, so month and year borders roll over.
    const std::chrono::year_month_day back{std::chrono::sys_days{DateOf(time)} -
                                           std::chrono::days{kLookBackDays}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(back.year()),
                  static_cast<unsigned>(back.month()), static_cast<unsigned>(back.day()));
    return text;
}

bool IsTrdName(std::string_view name) {
    return name.size() > kTimeDigits && IsDigits(name.substr(0, kTimeDigits)) &&
           name.find(kTrdMark) != std::string_view::npos && IsServableName(name);
}

// A folder whose name chain (yyyy, yyyymm, yyyymmdd) lies between the bounds' prefixes.
bool FolderInBounds(std::string_view prefix, std::string_view lower, std::string_view upper) {
    // Equal-length digit strings compare in numeric order, so the folder chain is checked against
    // only as many leading characters of each bound as it has. Levels yyyy and mm plus a dir dd
    // give an 8-digit prefix, compared with the first 8 characters of the lower bound (8 digits
    // long) and of the upper bound (17 digits long).
    return IsDigits(prefix) && prefix >= lower.substr(0, prefix.size()) &&
           prefix <= upper.substr(0, prefix.size());
}

void Collect(std::vector<std::string>& levels, std::string_view lower, std::string_view upper,
             std::vector<StoredTrdFile>& out) {
    std::vector<std::string> parts{std::string(kTrendFolder)};
    parts.insert(parts.end(), levels.begin(), levels.end());
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    ListFolder(parts, dirs, files);
    for (const std::string& name : files) {
        // TRD files are collected at every level walked, not only in day folders.
        if (IsTrdName(name)) {
            out.push_back({levels, name});
        }
    }
    // Below the day level no further folders are opened.
    if (levels.size() == kFolderDepth) {
        return;
    }
    std::string prefix;
    for (const std::string& level : levels) {
        prefix += level;
    }
    for (const std::string& dir : dirs) {
        if (!IsServableName(dir) || !FolderInBounds(prefix + dir, lower, upper)) {
            continue;
        }
        levels.push_back(dir);
        Collect(levels, lower, upper, out);
        levels.pop_back();
    }
}

std::string_view StartOf(const StoredTrdFile& file) {
    return std::string_view(file.name).substr(0, kTimeDigits);
}

std::string PathOf(const StoredTrdFile& file) {
    std::string path(kTrendFolder);
    for (const std::string& level : file.levels) {
        path += kPathSeparator;
        path += level;
    }
    path += kPathSeparator;
    path += file.name;
    return path;
}

// "Trd": the file as trend_file.json answers it, or null when it cannot be read or does not fit.
void AddTrd(CJson& json, const StoredTrdFile& file) {
    // Room is kept for the closing bracket and the terminating zero; when even "Trd":null would
    // not fit, the key is left out.
    const int32_t room = json.capacity - json.length - kCloseRoom;
    if (room < static_cast<int32_t>(kTrdKey.size() + kNull.size())) {
        return;
    }
    std::memcpy(json.buffer + json.length, kTrdKey.data(), kTrdKey.size());
    json.length += static_cast<int32_t>(kTrdKey.size());
    // The file's JSON is written straight into the answer after the key; a negative result writes
    // null in its place.
    const int32_t length = CTrdWrite().ReadAsJson(PathOf(file), json.buffer + json.length,
                                                  room - static_cast<int32_t>(kTrdKey.size()));
    if (length >= 0) {
        json.length += length;
        return;
    }
    std::memcpy(json.buffer + json.length, kNull.data(), kNull.size());
    json.length += static_cast<int32_t>(kNull.size());
}

}  // namespace

std::vector<StoredTrdFile> TrdFilesInRange(std::string_view from, std::string_view to) {
    std::vector<StoredTrdFile> files;
    std::vector<std::string> levels;
    Collect(levels, LookBackDay(from), to, files);
    // Names begin with the 17-digit start time, so sorting by name sorts by start.
    std::ranges::sort(files, {}, [](const StoredTrdFile& f) { return f.name; });
    const auto after = std::ranges::find_if(files, [&](const auto& f) { return StartOf(f) > to; });
    files.erase(after, files.end());
    const auto first =
        std::ranges::find_if(files, [&](const auto& f) { return StartOf(f) >= from; });
    // The file just before the first one starting at or after from is kept, since its blocks may
    // run into the range. When every file starts before from, first is end and the last file is
    // kept; an empty list stays empty.
    const auto keep = first == files.begin() ? first : std::prev(first);
    files.erase(files.begin(), keep);
    return files;
}

int32_t TrendRangeJson(const char* request, char* buffer, int32_t capacity, void* /*owner*/) {
    std::string from;
    std::string to;
    if (!GetQueryString(request, "from=", from) || !GetQueryString(request, "to=", to) ||
        !IsTime(from) || !IsTime(to) || to < from) {
        return -1;
    }
    int32_t cursor = 0;
    GetQueryInt(request, "cursor=", cursor);
    const std::vector<StoredTrdFile> files = TrdFilesInRange(from, to);
    const auto count = static_cast<int32_t>(files.size());
    CJson json(buffer, capacity);
    json.Begin();
    json.AddInt("Count", count);
    json.AddInt("Cursor", cursor);
    // When the cursor is outside 0..Count-1, Count is still reported, with Next -1 and no file.
    if (cursor < 0 || cursor >= count) {
        json.AddInt("Next", -1);
        return json.End();
    }
    // Next is the following cursor, or -1 at the last file.
    json.AddInt("Next", cursor + 1 < count ? cursor + 1 : -1);
    const StoredTrdFile& file = files[static_cast<size_t>(cursor)];
    json.OpenArray("Levels");
    for (const std::string& level : file.levels) {
        json.AddElement(level);
    }
    json.CloseArray();
    json.AddString("File", file.name);
    AddTrd(json, file);
    return json.End();
}

void RegisterTrendRangeApi(CRamfile& routes) {
    routes.AddGet("/trend_range.json", nullptr, TrendRangeJson);
}

}  // namespace vantrel
