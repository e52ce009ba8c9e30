#include "report/csv_write.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vantrel {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

CCsvWrite::CCsvWrite() : line(std::make_unique<char[]>(kCsvLineBytes)) {}

CCsvWrite::~CCsvWrite() = default;

bool CCsvWrite::Open(std::string_view name) {
    const std::string base(name);
    ok = storage.Open(base + ".csv", CStorage::kWrite) ||
                 storage.Open(base + "_S.csv", CStorage::kWrite)
             ? 1
             : 0;
    length = 0;
    return ok != 0;
}

void CCsvWrite::AddField(std::string_view text) {
    if (!ok) {
        return;
    }
    for (std::string_view part : {text, std::string_view(",")}) {
        const std::size_t count = std::min(part.size(), kCsvLineBytes - length);
        std::memcpy(line.get() + length, part.data(), count);
        length += count;
    }
}

void CCsvWrite::EndLine() {
    if (!ok) {
        return;
    }
    if (length > 0 && line[length - 1] == ',') {
        --length;
    }
    storage.Write(line.get(), static_cast<int64_t>(length));
    storage.Write(kLineEnd.data(), static_cast<int64_t>(kLineEnd.size()));
    length = 0;
}

void CCsvWrite::EndLineAndClose() {
    if (!ok) {
        return;
    }
    EndLine();
    storage.Close();
    ok = 0;
}

}  // namespace vantrel
