/*
 * Holds rowCount report cells with their average, maximum, minimum and sum. Storing into row n
 * turns every earlier Empty row into Missing, empties every later row, and then recomputes the
 * summaries from the Number cells. Row n thus becomes the last row: storing into an earlier row
 * discards the rows after it.
 */
#include "report/report_channel.h"

#include "config/settings_text.h"

namespace vantrel {

ReportChannel::ReportChannel(int32_t rowsHeld) : rowCount(rowsHeld) {}

void ReportChannel::SetPlaces(int32_t newPlaces) {
    // Cells and summaries share one number of places, and Rescale brings each stored number to it.
    places = ClampPlaces(newPlaces);
    for (ReportCell& cell : rows) {
        cell.number.SetPlaces(places);
    }
    for (ReportNumber* number : {&average, &maximum, &minimum, &sum}) {
        number->SetPlaces(places);
    }
}

void ReportChannel::StoreNumber(int32_t n, const ReportNumber& number) {
    // Rows outside 0..rowCount−1 are ignored.
    if (n < 0 || n >= rowCount) {
        return;
    }
    rows[n].state = CellState::Number;
    rows[n].number = Rescale(number, places);
    rows[n].text.clear();
    MarkMissingUpTo(n);
    Summarise();
}

void ReportChannel::StoreText(int32_t n, std::string_view text) {
    if (n < 0 || n >= rowCount) {
        return;
    }
    rows[n].state = CellState::Text;
    rows[n].number.value = 0;
    // The text is cut to the prefix length Utf8PrefixLength gives for kReportCellTextBytes.
    rows[n].text.assign(text.substr(0, Utf8PrefixLength(text, kReportCellTextBytes)));
    MarkMissingUpTo(n);
    Summarise();
}

void ReportChannel::MarkMissingUpTo(int32_t n) {
    for (int32_t row = 0; row < rowCount; ++row) {
        ReportCell& cell = rows[row];
        // Example with rows 0..5, rows 0 and 2 filled and a store at 3: row 1 becomes Missing, and
        // rows 4 and 5 become Empty.
        if (row > n) {
            cell.state = CellState::Empty;
            cell.number.value = 0;
            cell.text.clear();
        } else if (cell.state == CellState::Empty) {
            cell.state = CellState::Missing;
        }
    }
}

void ReportChannel::Clear() {
    for (ReportCell& cell : rows) {
        cell.state = CellState::Empty;
        cell.number.value = 0;
        cell.text.clear();
    }
    for (ReportNumber* number : {&average, &maximum, &minimum, &sum}) {
        number->value = 0;
    }
    count = 0;
}

void ReportChannel::Summarise() {
    for (ReportNumber* number : {&average, &maximum, &minimum, &sum}) {
        number->value = 0;
    }
    count = 0;
    for (int32_t row = 0; row < rowCount; ++row) {
        const ReportCell& cell = rows[row];
        // Missing and Text cells do not count toward any summary.
        if (cell.state != CellState::Number) {
            continue;
        }
        // The first Number cell seeds both maximum and minimum, so all-negative rows do not leave
        // the zeroed maximum in place.
        if (count == 0 || Compare(cell.number, maximum) > 0) {
            maximum.value = cell.number.value;
        }
        if (count == 0 || Compare(cell.number, minimum) < 0) {
            minimum.value = cell.number.value;
        }
        sum.value += cell.number.value;
        ++count;
    }
    // With no Number cells, all four summaries stay 0; otherwise the average is sum divided by
    // count.
    if (count > 0) {
        average.value = sum.value / count;
    }
}

}  // namespace vantrel
