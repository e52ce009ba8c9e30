/*
 * Compresses whole bodies into single gzip members with zlib's deflate. The state is set up on
 * first use and reset for each later body. GzipCompress is the one-shot form, and GzipBound gives
 * the output room to allocate.
 */
#include "web/gzip.h"

#include <zlib.h>

namespace vantrel {

namespace {

constexpr int kLevel = 1;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window with the gzip wrapper
constexpr int kMemoryLevel = 8;
// compressBound counts the 6 bytes of a zlib wrapper; a gzip wrapper takes 18.
constexpr uLong kGzipWrapperExtra = 18 - 6;

}  // namespace

CGzipCompressor::CGzipCompressor() : stream_(std::make_unique<z_stream_s>()) {}

CGzipCompressor::~CGzipCompressor() {
    if (ready_)
        deflateEnd(stream_.get());
}

int32_t CGzipCompressor::Compress(char* output, int32_t& outputLength, const char* input,
                                  int32_t inputLength) {
    z_stream& stream = *stream_;
    int result = Z_OK;
    // Later calls reuse the state through deflateReset. The first starts from a zeroed stream, so
    // zalloc and zfree are null and zlib uses its default allocator.
    if (ready_) {
        result = deflateReset(&stream);
    } else {
        stream = z_stream{};
        result = deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY);
        // ready_ stays false after a failed init, so the next call tries deflateInit2 again and
        // the destructor never ends a state that was not made.
        ready_ = result == Z_OK;
    }
    if (result != Z_OK)
        return result;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    stream.avail_in = static_cast<uInt>(inputLength);
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = static_cast<uInt>(outputLength);
    // A single Z_FINISH call must finish the member; Z_OK here means the output ran out, reported
    // as Z_BUF_ERROR.
    result = deflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) {
        // deflateReset clears total_out, so it counts only this body's bytes.
        outputLength = static_cast<int32_t>(stream.total_out);
        return Z_OK;
    }
    return result == Z_OK ? Z_BUF_ERROR : result;
}

int32_t GzipCompress(char* output, int32_t& outputLength, const char* input, int32_t inputLength) {
    CGzipCompressor compressor;
    return compressor.Compress(output, outputLength, input, inputLength);
}

int32_t GzipBound(int32_t inputLength) {
    // compressBound plus the 12 bytes by which a gzip wrapper exceeds a zlib one.
    return static_cast<int32_t>(compressBound(static_cast<uLong>(inputLength)) + kGzipWrapperExtra);
}

}  // namespace vantrel
