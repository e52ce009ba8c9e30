/*
 * Turns a settings record into config.xml text. WriteConfigXml writes the declaration line, then
 * hands a CXmlWriter to VisitConfigTree, which calls its Enter, Leave and value methods in tree
 * order. CXmlWriter keeps a stack of open element names, so indentation follows nesting depth and
 * each Leave closes the latest Enter. Text fields pass through AppendXmlEscaped, which keeps only
 * what XML 1.0 can carry. Numbers and enumeration names are written as they are.
 */
#include "config/config_xml_writer.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "config/config_schema.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kIndentWidth = 2;
constexpr int kDecimalPlaces = 3;
// A typical record writes about 300 KB; reserving avoids repeated growth.
constexpr size_t kExpectedTextBytes = 512 * 1024;

// Length of the well-formed UTF-8 sequence starting at text[i] that XML accepts, or 0.
size_t XmlCharLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    // The lead byte fixes the sequence length and its payload bits. C0, C1 and F5..FF never start
    // a valid sequence, and a lone continuation byte 80..BF returns 0 here.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // The smallest code point for each length rejects overlong forms. For example, E0 80 80
    // decodes to 0, which is below 0x800, so it returns 0, while C3 A9 decodes to 0xE9 and returns
    // 2. Surrogates and the noncharacters FFFE and FFFF are refused because XML forbids them.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code >= kSmallest[length] && code <= 0x10FFFF &&
                       !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    return valid ? length : 0;
}

// Control bytes other than TAB, LF and CR produce nothing. The three allowed ones are written as
// character references, e.g. TAB as &#x09;.
void AppendControl(std::string& out, unsigned char c) {
    // XML 1.0 allows only these three control characters, even as references.
    if (c == '\t' || c == '\n' || c == '\r') {
        char reference[8];
        std::snprintf(reference, sizeof reference, "&#x%02X;", c);
        out += reference;
    }
}

class CXmlWriter {
  public:
    explicit CXmlWriter(std::string& out) : out_(out) {}

    // Opens a container element on its own line at the current depth and pushes its name; always
    // returns true.
    bool Enter(std::string_view name, CheckFeed = {}) {
        Indent();
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += kLineEnd;
        open_.emplace_back(name);
        return true;
    }

    // Pops the innermost open name, so it must follow a matching Enter. Indentation is taken after
    // the pop, so the closing tag lines up with its opening tag.
    void Leave() {
        const std::string name = std::move(open_.back());
        open_.pop_back();
        Indent();
        out_ += "</";
        out_ += name;
        out_ += '>';
        out_ += kLineEnd;
    }

    // Writes count numbered children, named base plus a zero-based index, each wrapped by Enter
    // and Leave around body(i). For example, base "AI" with count 16 gives AI0..AI15.
    template <typename F>
    void Each(std::string_view base, int count, F body) {
        for (int i = 0; i < count; ++i) {
            Enter(std::string(base) + std::to_string(i));
            body(i);
            Leave();
        }
    }

    // The range arguments are not checked when writing; the stored value is written in decimal.
    void U16(std::string_view name, uint16_t value, Range, CheckImage = {}) { Number(name, value); }
    void I16(std::string_view name, int16_t value, Range) { Number(name, value); }
    void U32(std::string_view name, uint32_t value, Range) { Number(name, value); }

    // Fixed notation with three decimals, e.g. 0.1 becomes 0.100 and 100 becomes 100.000.
    void F64(std::string_view name, double value) {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                          kDecimalPlaces);
        Value(name, std::string_view(text, result.ptr - text));
    }

    // An index outside the enumeration gets an empty name, so the element is written empty.
    template <typename E>
    void Enum(std::string_view name, E value) {
        Value(name, EnumName(value));
    }

    template <size_t N>
    void Text(std::string_view name, const char (&field)[N]) {
        OpenValue(name);
        AppendXmlEscaped(out_, TextOf(field));
        CloseValue(name);
    }

  private:
    // Two spaces per open element, e.g. four spaces inside two containers.
    void Indent() { out_.append(open_.size() * kIndentWidth, ' '); }

    template <typename T>
    void Number(std::string_view name, T value) {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, value);
        Value(name, std::string_view(text, result.ptr - text));
    }

    // A value element keeps its opening tag, text and closing tag on one line.
    void Value(std::string_view name, std::string_view text) {
        OpenValue(name);
        out_ += text;
        CloseValue(name);
    }

    void OpenValue(std::string_view name) {
        Indent();
        out_ += '<';
        out_ += name;
        out_ += '>';
    }

    void CloseValue(std::string_view name) {
        out_ += "</";
        out_ += name;
        out_ += '>';
        out_ += kLineEnd;
    }

    std::string& out_;
    std::vector<std::string> open_;
};

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control bytes go to AppendControl, which drops all but TAB, LF and CR.
                if (c < 0x20) {
                    AppendControl(out, c);
                } else if (c < 0x80) {
                    out += static_cast<char>(c);
                } else if (const size_t length = XmlCharLength(text, i); length > 0) {
                    out.append(text.substr(i, length));
                    i += length;
                    continue;
                } else {
                    // Any byte that starts no acceptable sequence becomes one '?', and the scan
                    // moves on by one byte. A truncated sequence such as E2 82 therefore yields
                    // two '?'.
                    out += '?';
                }
                break;
        }
        ++i;
    }
}

std::string WriteConfigXml(const RecorderSettings& settings) {
    std::string out;
    out.reserve(kExpectedTextBytes);
    out += kDeclaration;
    out += kLineEnd;
    CXmlWriter writer(out);
    VisitConfigTree(writer, settings);
    return out;
}

}  // namespace vantrel
