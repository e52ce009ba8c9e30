#pragma once

#include <cstdint>
#include <memory>

struct z_stream_s;

namespace vantrel {

// Compresses bodies as single gzip members (zlib level 1) in one deflate call each, keeping
// the zlib state from one body to the next: a reset costs far less than setting up and freeing
// the state for every answer. One body at a time; not thread-safe.
class CGzipCompressor {
  public:
    CGzipCompressor();
    ~CGzipCompressor();
    CGzipCompressor(const CGzipCompressor&) = delete;
    CGzipCompressor& operator=(const CGzipCompressor&) = delete;

    // On success returns 0 and sets outputLength to the compressed size; otherwise returns the
    // zlib error (Z_BUF_ERROR when the output does not fit) and the caller sends the body as it
    // is.
    int32_t Compress(char* output, int32_t& outputLength, const char* input, int32_t inputLength);

  private:
    std::unique_ptr<z_stream_s> stream_;
    bool ready_ = false;  // deflateInit2 succeeded
};

// Compresses input into output as one gzip member with a compressor of its own; the results
// are those of CGzipCompressor::Compress.
int32_t GzipCompress(char* output, int32_t& outputLength, const char* input, int32_t inputLength);

// Room that the gzip form of inputLength bytes always fits in.
int32_t GzipBound(int32_t inputLength);

}  // namespace vantrel
