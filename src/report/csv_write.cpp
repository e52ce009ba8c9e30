/*
 * Builds each CSV line in a fixed buffer of kCsvLineBytes. AddField appends text and a comma, and
 * EndLine drops the final comma and writes the line and CR LF through CStorage. ok_ gates every
 * call, and failed_ records a refused write so that Close can log it.
 */
#include "report/csv_write.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/log.h"

namespace vantrel {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

CCsvWrite::CCsvWrite() : line_(std::make_unique<char[]>(kCsvLineBytes)) {}

CCsvWrite::~CCsvWrite() {
    Close();
}

bool CCsvWrite::Open(std::string_view base) {
    Close();
    const std::string wanted = std::string(base) + ".csv";
    name_ = wanted;
    // Only when base_S.csv also fails is the error logged, under the first name; ok_ then follows
    // the storage's mode.
    if (!storage_.Open(name_, CStorage::kWrite)) {
        name_ = std::string(base) + "_S.csv";
        if (!storage_.Open(name_, CStorage::kWrite)) {
            LogFileError(wanted);
        }
    }
    ok_ = storage_.Mode() == CStorage::kWrite ? 1 : 0;
    // Cleared for each file, so an earlier file's failure is not reported again.
    failed_ = false;
    length_ = 0;
    return ok_ != 0;
}

void CCsvWrite::AddField(std::string_view text) {
    if (!ok_) {
        return;
    }
    for (std::string_view part : {text, std::string_view(",")}) {
        // Once the buffer is full, count is 0 and the rest is dropped. For example, at length
        // 262143 only "a" of "ab" fits and the comma is lost.
        const std::size_t count = std::min(part.size(), kCsvLineBytes - length_);
        std::memcpy(line_.get() + length_, part.data(), count);
        length_ += count;
    }
}

void CCsvWrite::EndLine() {
    if (!ok_) {
        return;
    }
    // Only the separator after the last field is removed; a line with no fields writes just CR LF.
    if (length_ > 0 && line_[length_ - 1] == ',') {
        --length_;
    }
    // When the line write fails, the line-end write is skipped.
    if (storage_.Write(line_.get(), static_cast<int64_t>(length_)) < 0 ||
        storage_.Write(kLineEnd.data(), static_cast<int64_t>(kLineEnd.size())) < 0) {
        failed_ = true;
    }
    // The buffer is emptied even after a failed write.
    length_ = 0;
}

void CCsvWrite::EndLineAndClose() {
    EndLine();
    Close();
}

void CCsvWrite::Close() {
    // With no open file this does nothing, so the destructor after an earlier Close or a failed
    // Open has no effect.
    if (!ok_) {
        return;
    }
    // A refused write has already abandoned the file, so Close alone would not tell.
    if (!storage_.Close() || failed_) {
        LogFileError(name_);
    }
    ok_ = 0;
}

}  // namespace vantrel
