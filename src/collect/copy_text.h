#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

// Rows in PostgreSQL's COPY text format (tab-separated, backslash escapes), so message text
// reaches the database only as data, never as SQL.
class CCopyText {
  public:
    void Text(std::string_view text);
    void Integer(int64_t value);
    // A double precision[] literal; an empty optional is a NULL element.
    void Numbers(std::span<const std::optional<double>> values);
    void EndRow();

    const std::string& Data() const { return data_; }
    void Clear() { data_.clear(); }

  private:
    void Separate();

    std::string data_;
    bool rowStarted_ = false;
};

}  // namespace vantrel
