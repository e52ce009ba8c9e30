#pragma once

namespace vantrel {

class CJson;

// The dialog rules the browser's settings pages take from the recorder instead of keeping their
// own copy (docs/settings-api.md).

// "oiFunctions": the page of each OI function (TYPE 0..17): formula, fields in page order,
// note and the slots that must differ.
void AddOiFunctionPages(CJson& json);

// "trendIntervals": for each storing rate (SPEED value) the intervals (TRANS values) that
// division by time allows.
void AddTrendIntervals(CJson& json);

}  // namespace vantrel
