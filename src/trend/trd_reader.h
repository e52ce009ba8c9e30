#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "trend/trd_layout.h"

namespace vantrel {

class CStorage;

// Why reading or amending a TRD file stopped. to_string gives the diagnostic line.
enum class TrdError {
    None,
    Open,
    FileHeader,
    Signature,
    Head,
    Pens,
    Samples,
    Events,
    Comments,
    PenInfo,
    PenInfo2,
    MemoryLine,
    Line,
    MemoryEvent,
    Event,
    MemoryComment,
    Comment,
    MaxComments,
    Pos,
    WorkArea,
    JsonCapacity,
};

std::string_view to_string(TrdError error);

// Where the reader takes bytes from: a stored file or, for tests and fuzzing, memory.
class TrdSource {
  public:
    virtual ~TrdSource() = default;
    // Bytes read (0 at the end), or -1 on a failure.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual void Skip(int64_t count) = 0;
};

class TrdStorageSource : public TrdSource {
  public:
    explicit TrdStorageSource(CStorage& file) : storage_(file) {}
    int64_t Read(void* buffer, int64_t count) override;
    void Skip(int64_t count) override;

  private:
    CStorage& storage_;
};

class TrdMemorySource : public TrdSource {
  public:
    explicit TrdMemorySource(std::span<const uint8_t> data) : bytes_(data) {}
    int64_t Read(void* buffer, int64_t count) override;
    void Skip(int64_t count) override;

  private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// Every record of a TRD file as read, cut or padded to the sizes this program defines.
struct TrdImage {
    std::array<uint8_t, trd::kFileHeadSize> fileHead{};
    std::array<uint8_t, trd::kHeadSize> head{};
    std::array<std::array<uint8_t, trd::kPenInfSize>, trd::kMaxPens> penInf{};
    std::array<std::array<uint8_t, trd::kPenInf2Size>, trd::kMaxPens> penInf2{};
    int32_t penNum = 0;
    uint32_t sampleNum = 0;
    uint32_t eventNum = 0;
    uint32_t commentNum = 0;
    std::unique_ptr<uint8_t[]> lines;
    std::unique_ptr<uint8_t[]> events;
    std::unique_ptr<uint8_t[]> comments;

    size_t LineSize() const { return trd::LineSize(penNum); }
    std::span<const uint8_t> Line(uint32_t index) const {
        return {lines.get() + index * LineSize(), LineSize()};
    }
    std::span<const uint8_t> Event(uint32_t index) const {
        return {events.get() + index * trd::kEventSize, trd::kEventSize};
    }
    std::span<const uint8_t> Comment(uint32_t index) const {
        return {comments.get() + index * trd::kCommentSize, trd::kCommentSize};
    }
};

// Reads the file head, head, pen records, trend records, events and comments, checking each
// step; bytes after the comments are left unread in the source.
TrdError ReadTrdImage(TrdSource& source, TrdImage& image);

// Reads exactly count bytes unless the source ends or fails first; the number read.
int64_t ReadFully(TrdSource& source, void* buffer, int64_t count);

}  // namespace vantrel
