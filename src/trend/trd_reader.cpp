/*
 * Reads a TRD file into a TrdImage from any TrdSource and names each way it can fail. ReadTrdImage
 * goes through the file strictly in order, stopping with a stage-specific TrdError at the first
 * short read or out-of-range count. Head and pen records are read at the sizes the file head
 * declares and fitted to this program's sizes; trend, event and comment records are read at this
 * program's fixed sizes. ReadFully underlies every read, turning partial reads into one count that
 * the callers compare.
 */
#include "trend/trd_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/storage_file.h"

namespace vantrel {

using namespace trd;

// None maps to an empty string; the return after the switch covers values outside the enum.
std::string_view to_string(TrdError error) {
    switch (error) {
        case TrdError::None:
            return "";
        case TrdError::Open:
            return "ERROR : Open\n";
        case TrdError::FileHeader:
            return "ERROR : FileHeader\n";
        case TrdError::Signature:
            return "ERROR : Signature\n";
        case TrdError::Head:
            return "ERROR : Head\n";
        case TrdError::Pens:
            return "ERROR : Pens\n";
        case TrdError::Samples:
            return "ERROR : Samples\n";
        case TrdError::Events:
            return "ERROR : Events\n";
        case TrdError::Comments:
            return "ERROR : Comments\n";
        case TrdError::PenInfo:
            return "ERROR : PenInfo\n";
        case TrdError::PenInfo2:
            return "ERROR : PenInfo2\n";
        case TrdError::MemoryLine:
            return "ERROR : Memory(LineData)\n";
        case TrdError::Line:
            return "ERROR : Line\n";
        case TrdError::MemoryEvent:
            return "ERROR : Memory(EventData)\n";
        case TrdError::Event:
            return "ERROR : Event\n";
        case TrdError::MemoryComment:
            return "ERROR : Memory(CommentData)\n";
        case TrdError::Comment:
            return "ERROR : Comment\n";
        case TrdError::MaxComments:
            return "ERROR : TRD_MAX_COMMENTS\n";
        case TrdError::Pos:
            return "ERROR : pos\n";
        case TrdError::WorkArea:
            return "ERROR : Kalvex work area\n";
        case TrdError::JsonCapacity:
            return "ERROR : JSON capacity\n";
    }
    return "";
}

int64_t TrdStorageSource::Read(void* buffer, int64_t count) {
    return storage_.Read(buffer, count);
}
void TrdStorageSource::Skip(int64_t count) {
    storage_.Skip(count);
}

// Copies what is left, up to count, and returns 0 at the end, so ReadFully stops there.
int64_t TrdMemorySource::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    const size_t n = std::min(static_cast<size_t>(count), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int64_t>(n);
}

void TrdMemorySource::Skip(int64_t count) {
    if (count > 0) {
        // Clamped so position_ never passes the end, keeping bytes_.size() - position_ in Read
        // from wrapping.
        position_ = std::min(bytes_.size(), position_ + static_cast<size_t>(count));
    }
}

int64_t ReadFully(TrdSource& source, void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    // Read may return fewer bytes than asked, so it loops until count is reached or a read returns
    // 0 or -1.
    while (done < count) {
        const int64_t n = source.Read(out + done, count - done);
        if (n <= 0) {
            break;
        }
        done += n;
    }
    return done;
}

namespace {

// Reads a record that the file declares with `declared` bytes into `size` bytes: a shorter one
// leaves the rest zero, a longer one has its excess skipped.
bool ReadSized(TrdSource& source, uint8_t* record, size_t size, uint16_t declared) {
    // With a declared pen record of 200 bytes and size 232, 200 are read and the last 32 are not
    // written; with 250, 232 are read and 18 skipped.
    const size_t take = std::min<size_t>(declared, size);
    if (ReadFully(source, record, static_cast<int64_t>(take)) != static_cast<int64_t>(take)) {
        return false;
    }
    if (declared > size) {
        source.Skip(declared - size);
    }
    return true;
}

bool ReadRecords(TrdSource& source, std::unique_ptr<uint8_t[]>& data, size_t bytes, TrdError& error,
                 TrdError memoryError, TrdError readError) {
    // nothrow new, so a failed allocation becomes memoryError instead of an exception; the old
    // buffer in data is released either way.
    data.reset(new (std::nothrow) uint8_t[bytes]);
    if (!data) {
        error = memoryError;
        return false;
    }
    if (ReadFully(source, data.get(), static_cast<int64_t>(bytes)) != static_cast<int64_t>(bytes)) {
        error = readError;
        return false;
    }
    return true;
}

}  // namespace

TrdError ReadTrdImage(TrdSource& source, TrdImage& image) {
    if (ReadFully(source, image.fileHead.data(), kFileHeadSize) !=
        static_cast<int64_t>(kFileHeadSize)) {
        return TrdError::FileHeader;
    }
    // Checked before anything else is trusted, since every later size comes from this head.
    if (GetU32(image.fileHead, file_head::kSignature) != kSignature) {
        return TrdError::Signature;
    }
    if (!ReadSized(source, image.head.data(), kHeadSize,
                   GetU16(image.fileHead, file_head::kSzHead))) {
        return TrdError::Head;
    }
    // The counts are taken as stored; the limits below keep the allocations bounded, at most 60000
    // records of 80 bytes each for 16 pens.
    image.penNum = GetI16(image.head, head::kPenNum);
    image.sampleNum = GetU32(image.head, head::kSampleNum);
    image.eventNum = GetU32(image.head, head::kEventNum);
    image.commentNum = GetU32(image.head, head::kCommentNum);
    // A negative pen count would make every trend record shorter than its time stamp.
    if (image.penNum > kMaxPens || image.penNum < 0) {
        return TrdError::Pens;
    }
    if (image.sampleNum > kMaxSamples) {
        return TrdError::Samples;
    }
    if (image.eventNum > kMaxEvents) {
        return TrdError::Events;
    }
    if (image.commentNum > kMaxComments) {
        return TrdError::Comments;
    }
    const uint16_t szPenInf = GetU16(image.fileHead, file_head::kSzPenInf);
    for (int32_t p = 0; p < image.penNum; ++p) {
        if (!ReadSized(source, image.penInf[p].data(), kPenInfSize, szPenInf)) {
            return TrdError::PenInfo;
        }
    }
    // Only files of kPenInf2Version or later carry TRD_PEN_INF2; older ones leave penInf2
    // untouched.
    if (GetU16(image.fileHead, file_head::kFileVer) >= kPenInf2Version) {
        const uint16_t szPenInf2 = GetU16(image.fileHead, file_head::kSzPenInf2);
        for (int32_t p = 0; p < image.penNum; ++p) {
            if (!ReadSized(source, image.penInf2[p].data(), kPenInf2Size, szPenInf2)) {
                return TrdError::PenInfo2;
            }
        }
    }
    TrdError error = TrdError::None;
    // A zero count skips the allocation and leaves the pointer as it was.
    if (image.sampleNum > 0 && !ReadRecords(source, image.lines, image.sampleNum * image.LineSize(),
                                            error, TrdError::MemoryLine, TrdError::Line)) {
        return error;
    }
    if (image.eventNum > 0 && !ReadRecords(source, image.events, image.eventNum * kEventSize, error,
                                           TrdError::MemoryEvent, TrdError::Event)) {
        return error;
    }
    if (image.commentNum > 0 &&
        !ReadRecords(source, image.comments, image.commentNum * kCommentSize, error,
                     TrdError::MemoryComment, TrdError::Comment)) {
        return error;
    }
    return TrdError::None;
}

}  // namespace vantrel
