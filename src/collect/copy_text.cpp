/*
 * Builds the COPY text rows that the database writer sends: each field method puts a tab before
 * every field but a row's first, and EndRow ends the row with a newline. Text escapes backslash,
 * tab, newline and carriage return, numbers go through std::to_chars, and the buffer only grows
 * until Clear.
 */
#include "collect/copy_text.h"

#include <charconv>

namespace vantrel {
namespace {

constexpr size_t kNumberChars = 32;  // the longest shortest form of a double is 24 characters

}  // namespace

void CCopyText::Separate() {
    if (rowStarted_) {
        data_ += '\t';
    }
    rowStarted_ = true;
}

void CCopyText::Text(std::string_view text) {
    Separate();
    for (const char c : text) {
        switch (c) {
            case '\\':
                data_ += "\\\\";
                break;
            case '\t':
                data_ += "\\t";
                break;
            case '\n':
                data_ += "\\n";
                break;
            case '\r':
                data_ += "\\r";
                break;
            default:
                data_ += c;
        }
    }
}

void CCopyText::Integer(int64_t value) {
    Separate();
    char buffer[kNumberChars];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    data_.append(buffer, end);
}

// An empty list gives "{}"; the values 1.5, empty, 2 are written "{1.5,NULL,2}".
void CCopyText::Numbers(std::span<const std::optional<double>> values) {
    Separate();
    data_ += '{';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            data_ += ',';
        }
        if (!values[i]) {
            data_ += "NULL";
            continue;
        }
        char buffer[kNumberChars];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, *values[i]).ptr;
        data_.append(buffer, end);
    }
    data_ += '}';
}

void CCopyText::EndRow() {
    data_ += '\n';
    rowStarted_ = false;
}

}  // namespace vantrel
