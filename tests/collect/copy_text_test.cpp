/*
 * Checks that CCopyText separates fields with tabs and rows with newlines, escapes tab, backslash,
 * newline and carriage return, writes optional doubles as a braced list with NULL, and keeps
 * extreme numbers exact.
 */
#include "collect/copy_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

TEST(CopyTextTest, EscapesSeparatorsAndKeepsNumbersExact) {
    CCopyText rows;
    rows.Text("a\tb\\c\nd\re");
    // The positive literal would not fit in long long, hence minus the maximum minus one.
    rows.Integer(-9223372036854775807LL - 1);
    const std::vector<std::optional<double>> values{0.1, std::nullopt, -1e-300,
                                                    1.7976931348623157e308};
    rows.Numbers(values);
    rows.EndRow();
    rows.Text("");
    rows.EndRow();
    EXPECT_EQ(
        rows.Data(),
        "a\\tb\\\\c\\nd\\re\t-9223372036854775808\t{0.1,NULL,-1e-300,1.7976931348623157e+308}\n"
        "\n");
}

}  // namespace
}  // namespace vantrel
