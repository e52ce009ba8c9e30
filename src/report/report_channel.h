#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings_enums.h"
#include "report/report_number.h"
#include "report/report_period.h"

namespace vantrel {

// Longest text a report cell keeps (the state file holds it zero-terminated in 256 bytes).
inline constexpr size_t kReportCellTextBytes = 255;

enum class CellState : int16_t { Empty = 0, Missing = 1, Number = 2, Text = 3 };

struct ReportCell {
    CellState state = CellState::Empty;
    ReportNumber number;
    std::string text;  // used in state Text
};

// One column of a report: its cells and the summary over the cells that hold a number.
struct ReportChannel {
    explicit ReportChannel(int32_t rowsHeld);

    ReportSource source = ReportSource::None;
    int16_t channel = 0;
    int32_t places = 0;
    int32_t rowCount;  // fixed at construction: 24, 32 or 12
    std::array<ReportCell, kReportRowCapacity> rows;
    ReportNumber average;
    ReportNumber maximum;
    ReportNumber minimum;
    ReportNumber sum;
    int32_t count = 0;

    bool HasSource() const { return source != ReportSource::None; }

    // Gives every cell number and the summary these places with value 0; cell states stay.
    void SetPlaces(int32_t newPlaces);
    // Puts a number (state Number) or a text (state Text) into row n, empties the later rows,
    // turns empty rows up to n into missing ones and recomputes the summary. No-op for n outside
    // the column.
    void StoreNumber(int32_t n, const ReportNumber& number);
    void StoreText(int32_t n, std::string_view text);
    // Empty cells up to n become missing, cells after n become empty.
    void MarkMissingUpTo(int32_t n);
    // All cells empty with value 0, summary and count 0.
    void Clear();
    // Summary from the cells in state Number.
    void Summarise();
};

}  // namespace vantrel
