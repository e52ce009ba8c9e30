#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Byte layout of the TRD trend file. The viewer program reads these files too, so every field is
// put and got byte by byte, little-endian, at its fixed offset, whatever the compiler's layout.
namespace vantrel::trd {

inline constexpr uint32_t kSignature = 0xAAAA5555;
inline constexpr uint16_t kFileVersion = 20000;
// Files older than this have no TRD_PEN_INF2 section.
inline constexpr uint16_t kPenInf2Version = 20000;

inline constexpr size_t kFileHeadSize = 48;
inline constexpr size_t kHeadSize = 6100;
inline constexpr size_t kPenInfSize = 232;
inline constexpr size_t kPenInf2Size = 4;
inline constexpr size_t kLineFixedSize = 16;
inline constexpr size_t kPenValueSize = 4;
inline constexpr size_t kEventSize = 232;
inline constexpr size_t kCommentSize = 124;

// Reader limits; a file beyond them is refused.
inline constexpr int32_t kMaxPens = 16;
inline constexpr uint32_t kMaxSamples = 60000;
inline constexpr uint32_t kMaxEvents = 5000;
inline constexpr uint32_t kMaxComments = 5000;

inline constexpr uint16_t kEventCode = 0xEEEE;
inline constexpr uint16_t kCommentCode = 0xCCCC;

// Pen types as the file stores them (OI is 5 in this format, not 3).
inline constexpr int16_t kPenTypeAi = 1;
inline constexpr int16_t kPenTypeDi = 2;
inline constexpr int16_t kPenTypeDo = 4;
inline constexpr int16_t kPenTypeOi = 5;
// Event types as the file stores them.
inline constexpr int16_t kEventTypeAi = 0;
inline constexpr int16_t kEventTypeDi = 1;
inline constexpr int16_t kEventTypeOi = 3;

inline constexpr std::string_view kName1 = "Vantrel";

// A text field of `size` bytes takes at most `max` bytes of text, so it always ends with a zero.
struct TextField {
    size_t offset;
    size_t size;
    size_t max;
};

namespace file_head {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kFileVer = 4;
inline constexpr size_t kSzHead = 6;
inline constexpr size_t kSzPenInf = 8;
inline constexpr size_t kSzTrendData = 10;
inline constexpr size_t kSzEventData = 12;
inline constexpr size_t kSzCommentData = 14;
inline constexpr size_t kSzPenInf2 = 16;
}  // namespace file_head

namespace head {
inline constexpr TextField kName1{0, 97, 96};
inline constexpr TextField kName2{97, 97, 96};
inline constexpr TextField kName3{194, 97, 96};
inline constexpr size_t kPenNum = 292;
inline constexpr size_t kSampleNum = 296;
inline constexpr size_t kEventNum = 300;
inline constexpr size_t kCommentNum = 304;
inline constexpr size_t kSpeed = 308;
}  // namespace head

namespace pen_inf {
inline constexpr size_t kPenNum = 0;
inline constexpr size_t kType = 2;
inline constexpr size_t kChNo = 4;
inline constexpr size_t kDataType = 6;
inline constexpr TextField kChName{8, 49, 48};
inline constexpr TextField kChComment{57, 49, 48};
inline constexpr TextField kOnName{106, 25, 24};
inline constexpr TextField kOffName{131, 25, 24};
inline constexpr size_t kScale100 = 156;
inline constexpr size_t kScale0 = 164;
inline constexpr size_t kScale = 172;
inline constexpr size_t kPoint = 180;
inline constexpr size_t kDispScale100 = 184;
inline constexpr size_t kDispScale0 = 192;
inline constexpr size_t kPenColor = 200;
inline constexpr size_t kThick = 204;
inline constexpr TextField kUnit{206, 26, 24};
}  // namespace pen_inf

namespace pen_inf2 {
inline constexpr size_t kExp = 0;
inline constexpr size_t kLog = 2;
}  // namespace pen_inf2

// The 16-byte time stamp that opens a TREND_DATA record and sits inside events and comments.
namespace stamp {
inline constexpr size_t kSize = 16;
inline constexpr size_t kFields = 7;  // year, month, day, hour, minute, second, millisecond
inline constexpr size_t kWeekday = 14;
inline constexpr size_t kZone = 15;
}  // namespace stamp

namespace event {
inline constexpr size_t kCode = 0;
inline constexpr size_t kTime = 2;
inline constexpr size_t kType = 18;
inline constexpr size_t kChNo = 20;
inline constexpr TextField kChName{22, 49, 48};
inline constexpr TextField kChComment{71, 49, 48};
inline constexpr TextField kMessage{120, 100, 96};
inline constexpr size_t kColor = 220;
inline constexpr size_t kPos = 224;
inline constexpr size_t kEventNo = 228;
}  // namespace event

namespace comment {
inline constexpr size_t kCode = 0;
inline constexpr size_t kTime = 2;
inline constexpr TextField kText{18, 98, 96};
inline constexpr size_t kColor = 116;
inline constexpr size_t kPos = 120;
}  // namespace comment

// Calendar fields of a time stamp in file order.
struct Stamp {
    std::array<uint16_t, stamp::kFields> fields{};
    uint8_t weekday = 0;
    uint8_t zone = 0;
};

using Bytes = std::span<uint8_t>;
using ConstBytes = std::span<const uint8_t>;

void PutU8(Bytes record, size_t offset, uint8_t value);
void PutU16(Bytes record, size_t offset, uint16_t value);
void PutI16(Bytes record, size_t offset, int16_t value);
void PutU32(Bytes record, size_t offset, uint32_t value);
void PutI32(Bytes record, size_t offset, int32_t value);
void PutF32(Bytes record, size_t offset, float value);
void PutF64(Bytes record, size_t offset, double value);
// Copies at most field.max bytes of text (up to its first zero byte); the record must already be
// zero at the field.
void PutText(Bytes record, TextField field, std::string_view text);
void PutStamp(Bytes record, size_t offset, const Stamp& value);

uint8_t GetU8(ConstBytes record, size_t offset);
uint16_t GetU16(ConstBytes record, size_t offset);
int16_t GetI16(ConstBytes record, size_t offset);
uint32_t GetU32(ConstBytes record, size_t offset);
int32_t GetI32(ConstBytes record, size_t offset);
float GetF32(ConstBytes record, size_t offset);
double GetF64(ConstBytes record, size_t offset);
// The text up to its first zero byte, never beyond the field.
std::string_view GetText(ConstBytes record, TextField field);
Stamp GetStamp(ConstBytes record, size_t offset);

// Size of one TREND_DATA record for pen_num pens.
constexpr size_t LineSize(int32_t penNum) {
    return kLineFixedSize + kPenValueSize * static_cast<size_t>(penNum);
}

// A TRD_FILE_HEAD as this program writes it.
std::array<uint8_t, kFileHeadSize> MakeFileHead();

}  // namespace vantrel::trd
