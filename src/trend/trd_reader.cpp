#include "trend/trd_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/storage_file.h"

namespace vantrel {

using namespace trd;

std::string_view to_string(TrdError error) {
    switch (error) {
        case TrdError::kNone:
            return "";
        case TrdError::kOpen:
            return "ERROR : Open\n";
        case TrdError::kFileHeader:
            return "ERROR : FileHeader\n";
        case TrdError::kSignature:
            return "ERROR : Signature\n";
        case TrdError::kHead:
            return "ERROR : Head\n";
        case TrdError::kPens:
            return "ERROR : Pens\n";
        case TrdError::kSamples:
            return "ERROR : Samples\n";
        case TrdError::kEvents:
            return "ERROR : Events\n";
        case TrdError::kComments:
            return "ERROR : Comments\n";
        case TrdError::kPenInfo:
            return "ERROR : PenInfo\n";
        case TrdError::kPenInfo2:
            return "ERROR : PenInfo2\n";
        case TrdError::kMemoryLine:
            return "ERROR : Memory(LineData)\n";
        case TrdError::kLine:
            return "ERROR : Line\n";
        case TrdError::kMemoryEvent:
            return "ERROR : Memory(EventData)\n";
        case TrdError::kEvent:
            return "ERROR : Event\n";
        case TrdError::kMemoryComment:
            return "ERROR : Memory(CommentData)\n";
        case TrdError::kComment:
            return "ERROR : Comment\n";
        case TrdError::kMaxComments:
            return "ERROR : TRD_MAX_COMMENTS\n";
        case TrdError::kPos:
            return "ERROR : pos\n";
        case TrdError::kWorkArea:
            return "ERROR : Kalvex work area\n";
        case TrdError::kJsonCapacity:
            return "ERROR : JSON capacity\n";
    }
    return "";
}

int64_t TrdStorageSource::Read(void* buffer, int64_t count) {
    return storage.Read(buffer, count);
}
void TrdStorageSource::Skip(int64_t count) {
    storage.Skip(count);
}

int64_t TrdMemorySource::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    const size_t n = std::min(static_cast<size_t>(count), bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return static_cast<int64_t>(n);
}

void TrdMemorySource::Skip(int64_t count) {
    if (count > 0) {
        position = std::min(bytes.size(), position + static_cast<size_t>(count));
    }
}

int64_t ReadFully(TrdSource& source, void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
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
        return TrdError::kFileHeader;
    }
    if (GetU32(image.fileHead, file_head::kSignature) != kSignature) {
        return TrdError::kSignature;
    }
    if (!ReadSized(source, image.head.data(), kHeadSize,
                   GetU16(image.fileHead, file_head::kSzHead))) {
        return TrdError::kHead;
    }
    image.penNum = GetI16(image.head, head::kPenNum);
    image.sampleNum = GetU32(image.head, head::kSampleNum);
    image.eventNum = GetU32(image.head, head::kEventNum);
    image.commentNum = GetU32(image.head, head::kCommentNum);
    // A negative pen count would make every trend record shorter than its time stamp.
    if (image.penNum > kMaxPens || image.penNum < 0) {
        return TrdError::kPens;
    }
    if (image.sampleNum > kMaxSamples) {
        return TrdError::kSamples;
    }
    if (image.eventNum > kMaxEvents) {
        return TrdError::kEvents;
    }
    if (image.commentNum > kMaxComments) {
        return TrdError::kComments;
    }
    const uint16_t szPenInf = GetU16(image.fileHead, file_head::kSzPenInf);
    for (int32_t p = 0; p < image.penNum; ++p) {
        if (!ReadSized(source, image.penInf[p].data(), kPenInfSize, szPenInf)) {
            return TrdError::kPenInfo;
        }
    }
    if (GetU16(image.fileHead, file_head::kFileVer) >= kPenInf2Version) {
        const uint16_t szPenInf2 = GetU16(image.fileHead, file_head::kSzPenInf2);
        for (int32_t p = 0; p < image.penNum; ++p) {
            if (!ReadSized(source, image.penInf2[p].data(), kPenInf2Size, szPenInf2)) {
                return TrdError::kPenInfo2;
            }
        }
    }
    TrdError error = TrdError::kNone;
    if (image.sampleNum > 0 && !ReadRecords(source, image.lines, image.sampleNum * image.LineSize(),
                                            error, TrdError::kMemoryLine, TrdError::kLine)) {
        return error;
    }
    if (image.eventNum > 0 && !ReadRecords(source, image.events, image.eventNum * kEventSize, error,
                                           TrdError::kMemoryEvent, TrdError::kEvent)) {
        return error;
    }
    if (image.commentNum > 0 &&
        !ReadRecords(source, image.comments, image.commentNum * kCommentSize, error,
                     TrdError::kMemoryComment, TrdError::kComment)) {
        return error;
    }
    return TrdError::kNone;
}

}  // namespace vantrel
