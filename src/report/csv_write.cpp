#include "report/csv_write.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/log.h"

namespace vantrel {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

CCsvWrite::CCsvWrite() : line(std::make_unique<char[]>(kCsvLineBytes)) {}

CCsvWrite::~CCsvWrite() {
    Close();
}

bool CCsvWrite::Open(std::string_view base) {
    Close();
    const std::string wanted = std::string(base) + ".csv";
    name = wanted;
    if (!storage.Open(name, CStorage::kWrite)) {
        name = std::string(base) + "_S.csv";
        if (!storage.Open(name, CStorage::kWrite)) {
            LogFileError(wanted);
        }
    }
    ok = storage.Mode() == CStorage::kWrite ? 1 : 0;
    failed = false;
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
    if (storage.Write(line.get(), static_cast<int64_t>(length)) < 0 ||
        storage.Write(kLineEnd.data(), static_cast<int64_t>(kLineEnd.size())) < 0) {
        failed = true;
    }
    length = 0;
}

void CCsvWrite::EndLineAndClose() {
    EndLine();
    Close();
}

void CCsvWrite::Close() {
    if (!ok) {
        return;
    }
    // A refused write has already abandoned the file, so Close alone would not tell.
    if (!storage.Close() || failed) {
        LogFileError(name);
    }
    ok = 0;
}

}  // namespace vantrel
