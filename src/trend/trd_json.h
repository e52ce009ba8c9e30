#pragma once

#include <cstdint>

namespace vantrel {

struct TrdImage;

// Writes a whole TRD file image as the JSON document of trend_file.json. Returns its length, or
// -1 when it does not fit the capacity.
int32_t TrdImageToJson(const TrdImage& image, char* buffer, int32_t capacity);

}  // namespace vantrel
