#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

// How AddFixedText shows a value that is not a finite number (numbers elsewhere become null).
inline constexpr std::string_view kNotANumberText = "NaN";
inline constexpr std::string_view kPlusInfinityText = "+Inf";
inline constexpr std::string_view kMinusInfinityText = "-Inf";

// JSON text writer over a caller-owned buffer. Every value is followed by a comma; closing a
// container overwrites a comma just before it, so "[1,2,]" comes out as "[1,2]".
// Names are program constants and are written unescaped; texts are escaped ("<", ">" and "&"
// as \u003c, \u003e and \u0026, so no stored text forms markup), and bytes that are not
// well-formed UTF-8 come out as U+FFFD, so the answer is valid UTF-8 JSON whatever the
// texts hold. A number that is NaN or infinite is written as null.
// A write that does not fit is dropped whole and marks the writer as overflowed, so the
// buffer never holds a cut-off token; End() then reports -1.
class CJson {
  public:
    CJson(char* target, int32_t size) : buffer(target), capacity(size) {}

    void Begin();
    void OpenObject(std::string_view name);
    void OpenArray(std::string_view name);
    void OpenElement();
    void AddInt(std::string_view name, int32_t value);
    void AddUInt(std::string_view name, uint32_t value);
    void AddUInt64(std::string_view name, uint64_t value);
    void AddReal(std::string_view name, double value);
    void AddString(std::string_view name, std::string_view text);
    void AddBool(std::string_view name, bool value);
    void AddColor(std::string_view name, uint32_t colour);
    void AddIntText(std::string_view name, int32_t value);
    void AddFixedText(std::string_view name, double value, int32_t places);
    void AddElement(std::string_view text);
    void AddIntElement(int32_t value);
    void AddUIntElement(uint32_t value);
    void AddRealElement(double value);
    void CloseObject();
    void CloseArray();
    // Writes the final "}" and a terminating zero that is not counted. Returns the length, or
    // -1 when something did not fit (the handler's result then drops the answer).
    int32_t End();

    bool Overflowed() const { return overflowed_; }

    char* buffer;
    int32_t capacity;
    int32_t length = 0;

  private:
    void Put(std::string_view text);
    void PutName(std::string_view name, std::string_view opener);
    void PutEscaped(std::string_view text);
    void PutInt(int64_t value);
    void PutFixed(double value, int32_t places);
    void PutNumber(double value);
    void PutFixedText(double value, int32_t places);
    void Close(char closer, bool comma);

    bool overflowed_ = false;
};

}  // namespace vantrel
