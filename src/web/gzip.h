#pragma once

#include <cstdint>

namespace vantrel {

// Compresses input into output as one gzip member (zlib level 1) in a single deflate call.
// On success returns 0 and sets outputLength to the compressed size; otherwise returns the zlib
// error (Z_BUF_ERROR when the output does not fit) and the caller sends the body as it is.
int32_t GzipCompress(char* output, int32_t& outputLength, const char* input, int32_t inputLength);

// Room that the gzip form of inputLength bytes always fits in.
int32_t GzipBound(int32_t inputLength);

}  // namespace vantrel
