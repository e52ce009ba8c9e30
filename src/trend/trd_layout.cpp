/*
 * Puts and gets the TRD fields one byte at a time in little-endian order, so the file bytes come
 * out the same on any host, and builds the file head this program writes. Signed values go through
 * the unsigned type of the same width and floats through std::bit_cast, so only the two integer
 * templates do the byte work.
 */
#include "trend/trd_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vantrel::trd {

namespace {

// Byte i takes bits 8*i to 8*i+7; 0x1234 is written as 0x34 then 0x12.
template <typename T>
void PutLittle(Bytes record, size_t offset, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

template <typename T>
T GetLittle(ConstBytes record, size_t offset) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Each byte is shifted into place and ORed in; the casts bring the promoted int arithmetic
        // back to T for the 16-bit case.
        value =
            static_cast<T>(value | static_cast<T>(static_cast<T>(record[offset + i]) << (8 * i)));
    }
    return value;
}

}  // namespace

void PutU8(Bytes record, size_t offset, uint8_t value) {
    record[offset] = value;
}
void PutU16(Bytes record, size_t offset, uint16_t value) {
    PutLittle(record, offset, value);
}
void PutI16(Bytes record, size_t offset, int16_t value) {
    // Cast to uint16_t first so the shifts work on the bit pattern; -2 is written as 0xFE, 0xFF.
    PutLittle(record, offset, static_cast<uint16_t>(value));
}
void PutU32(Bytes record, size_t offset, uint32_t value) {
    PutLittle(record, offset, value);
}
void PutI32(Bytes record, size_t offset, int32_t value) {
    PutLittle(record, offset, static_cast<uint32_t>(value));
}
void PutF32(Bytes record, size_t offset, float value) {
    PutLittle(record, offset, std::bit_cast<uint32_t>(value));
}
void PutF64(Bytes record, size_t offset, double value) {
    PutLittle(record, offset, std::bit_cast<uint64_t>(value));
}

// Stops at the first zero in text and at field.max and writes no terminator; a 60-character name
// in kChName (size 49, max 48) keeps 48 characters and byte 48 of the field stays zero from the
// record.
void PutText(Bytes record, TextField field, std::string_view text) {
    const size_t end = std::min(text.find('\0'), text.size());
    const size_t count = std::min(end, field.max);
    std::memcpy(record.data() + field.offset, text.data(), count);
}

void PutStamp(Bytes record, size_t offset, const Stamp& value) {
    for (size_t i = 0; i < stamp::kFields; ++i) {
        PutU16(record, offset + 2 * i, value.fields[i]);
    }
    PutU8(record, offset + stamp::kWeekday, value.weekday);
    PutU8(record, offset + stamp::kZone, value.zone);
}

uint8_t GetU8(ConstBytes record, size_t offset) {
    return record[offset];
}
uint16_t GetU16(ConstBytes record, size_t offset) {
    return GetLittle<uint16_t>(record, offset);
}
int16_t GetI16(ConstBytes record, size_t offset) {
    return static_cast<int16_t>(GetLittle<uint16_t>(record, offset));
}
uint32_t GetU32(ConstBytes record, size_t offset) {
    return GetLittle<uint32_t>(record, offset);
}
int32_t GetI32(ConstBytes record, size_t offset) {
    return static_cast<int32_t>(GetLittle<uint32_t>(record, offset));
}
float GetF32(ConstBytes record, size_t offset) {
    return std::bit_cast<float>(GetLittle<uint32_t>(record, offset));
}
double GetF64(ConstBytes record, size_t offset) {
    return std::bit_cast<double>(GetLittle<uint64_t>(record, offset));
}

std::string_view GetText(ConstBytes record, TextField field) {
    const char* begin = reinterpret_cast<const char*>(record.data() + field.offset);
    // Searches only field.size bytes; a field with no zero byte yields its full size.
    const void* zero = std::memchr(begin, 0, field.size);
    const size_t length =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - begin) : field.size;
    return {begin, length};
}

Stamp GetStamp(ConstBytes record, size_t offset) {
    Stamp value;
    for (size_t i = 0; i < stamp::kFields; ++i) {
        value.fields[i] = GetU16(record, offset + 2 * i);
    }
    value.weekday = GetU8(record, offset + stamp::kWeekday);
    value.zone = GetU8(record, offset + stamp::kZone);
    return value;
}

std::array<uint8_t, kFileHeadSize> MakeFileHead() {
    // Zero-initialised, so every byte the code does not set stays zero.
    std::array<uint8_t, kFileHeadSize> record{};
    PutU32(record, file_head::kSignature, kSignature);
    PutU16(record, file_head::kFileVer, kFileVersion);
    PutU16(record, file_head::kSzHead, kHeadSize);
    PutU16(record, file_head::kSzPenInf, kPenInfSize);
    // Left 0: a trend record has no fixed size but follows from the pen count through LineSize,
    // which the reader uses instead.
    PutU16(record, file_head::kSzTrendData, 0);
    PutU16(record, file_head::kSzEventData, kEventSize);
    PutU16(record, file_head::kSzCommentData, kCommentSize);
    PutU16(record, file_head::kSzPenInf2, kPenInf2Size);
    return record;
}

}  // namespace vantrel::trd
