/*
 * Checks JSON with a recursive descent over one cursor, at_, into the text. Document skips white
 * space, reads exactly one Value and then requires the end of the text. Value picks the rule by
 * the first character. Container recurses back into Value for each element and counts nesting in
 * depth_. String hands each byte that is not a quote, backslash or control character to
 * Utf8SequenceLength, so UTF-8 is validated in the same pass.
 */
#include "json_check.h"

#include <cstdint>

#include "storage/utf8.h"

namespace vantrel {
namespace {

// Container fails once depth_ passes this limit, so 64 nested '[' are accepted and 65 are refused.
constexpr int32_t kMaxDepth = 64;

class Checker {
  public:
    explicit Checker(std::string_view json) : text_(json) {}

    bool Document() {
        SkipSpace();
        if (!Value())
            return false;
        SkipSpace();
        // Text left over after the one value, as in "1 2", makes the document malformed.
        return at_ == text_.size();
    }

  private:
    bool More() const { return at_ < text_.size(); }
    // At the end of the text Peek gives '\0'. Value sends that to Number, which then fails for
    // lack of a digit.
    char Peek() const { return More() ? text_[at_] : '\0'; }
    bool Take(char c) {
        if (!More() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool IsDigit() const { return Peek() >= '0' && Peek() <= '9'; }

    void SkipSpace() {
        while (More() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                          text_[at_] == '\r'))
            ++at_;
    }

    bool Value() {
        switch (Peek()) {
            case '{':
                return Container('}', true);
            case '[':
                return Container(']', false);
            case '"':
                return String();
            case 't':
                return Literal("true");
            case 'f':
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return Number();
        }
    }

    // substr is cut short at the end of the text, so a trailing "tru" fails without reading past
    // it.
    bool Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // An object (members are a string, ':', a value) or an array.
    bool Container(char closer, bool members) {
        if (++depth_ > kMaxDepth)
            return false;
        // Steps over the opening bracket or brace that Value saw.
        ++at_;
        SkipSpace();
        if (Take(closer)) {
            --depth_;
            return true;
        }
        for (;;) {
            if (members) {
                if (!String())
                    return false;
                SkipSpace();
                if (!Take(':'))
                    return false;
                SkipSpace();
            }
            if (!Value())
                return false;
            SkipSpace();
            if (Take(closer))
                break;
            if (!Take(','))
                return false;
            SkipSpace();
        }
        --depth_;
        return true;
    }

    bool String() {
        if (!Take('"'))
            return false;
        while (More()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            // Control characters below 0x20 must be escaped and are refused when raw.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!Escape())
                    return false;
                continue;
            }
            // A zero length means the bytes are not valid UTF-8, so a lone 0xFF byte fails the
            // string.
            const size_t length = Utf8SequenceLength(text_, at_);
            if (length == 0)
                return false;
            at_ += length;
        }
        // The text ended before the closing quote.
        return false;
    }

    bool Escape() {
        ++at_;  // the backslash
        if (!More())
            return false;
        const char c = text_[at_++];
        if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos)
            return true;
        if (c != 'u')
            return false;
        for (int32_t i = 0; i < 4; ++i, ++at_) {
            const char h = Peek();
            if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                return false;
        }
        return true;
    }

    bool Digits() {
        if (!IsDigit())
            return false;
        while (IsDigit())
            ++at_;
        return true;
    }

    bool Number() {
        Take('-');
        // A leading zero stands alone. For "012", Number stops after the 0 and the caller rejects
        // the "12" left over.
        if (!Take('0') && !Digits())
            return false;
        // A dot needs at least one digit after it, so "1." fails while "-0.5e+3" passes.
        if (Take('.') && !Digits())
            return false;
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    int32_t depth_ = 0;
};

}  // namespace

bool IsWellFormedJson(std::string_view text) {
    return Checker(text).Document();
}

}  // namespace vantrel
