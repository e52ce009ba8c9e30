/*
 * Builds TRD file bytes for reader tests from a TrdFixture: Build writes the file head, TRD_HEAD,
 * pen records, PEN_INF2 entries (only for version 20000 and later), trend records, events,
 * comments and trailing bytes in that order through TrdBytes, which appends little-endian values
 * to one byte vector. Record sizes come from the fixture's size fields, so tests can make them
 * larger, and the head counts can be set apart from the list sizes to build damaged files. Every
 * time stamp is 2024-05-01 00:00 with only the second varying.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

// Builds TRD file bytes by hand, field by field, independently of the program's writer, so that
// reader tests check the format itself.
class TrdBytes {
  public:
    // Keeps only the low byte of v.
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // Low 32 bits first, so the double lands little-endian.
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    // Writes exactly field bytes: shorter text is padded with zeros and longer text is cut,
    // leaving no closing zero.
    void Text(std::string_view text, size_t field) {
        for (size_t i = 0; i < field; ++i) {
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void Raw(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

    std::vector<uint8_t> bytes;
};

struct FixturePen {
    int16_t index;
    int16_t type;  // 1 AI, 2 DI, 4 DO, 5 OI
    int16_t chNo;  // stored 1-based
    std::string name;
    uint32_t color;
};

struct FixtureLine {
    uint16_t second;
    // One value per pen is expected; Build writes them without checking the count.
    std::vector<uint32_t> values;  // raw 32-bit value per pen
};

// Used for both events and comments.
struct FixtureNote {
    std::string text;
    int32_t pos;
    uint32_t color;
};

struct TrdFixture {
    uint32_t signature = 0xAAAA5555;
    uint16_t version = 20000;
    uint16_t szHead = 6100;
    uint16_t szPenInf = 232;
    uint16_t szPenInf2 = 4;
    std::vector<FixturePen> pens;
    std::vector<FixtureLine> lines;
    std::vector<FixtureNote> events;
    std::vector<FixtureNote> comments;
    std::string workArea;
    // Counts written into the head when set, instead of the list sizes.
    int64_t sampleNum = -1;
    int64_t eventNum = -1;
    int64_t commentNum = -1;
    int32_t penNum = -1;

    std::vector<uint8_t> Build() const {
        TrdBytes b;
        b.U32(signature);
        b.U16(version);
        b.U16(szHead);
        b.U16(szPenInf);
        // Trend data size 0, then the event and comment record sizes.
        b.U16(0);
        b.U16(232);
        b.U16(124);
        b.U16(szPenInf2);
        // Pads the file head to 48 bytes.
        b.Zeros(30);
        // TRD_HEAD
        const size_t headStart = b.bytes.size();
        b.Text("Kalvex test", 97);
        b.Text("second", 97);
        b.Text("", 97);
        // 3 * 97 + 1 puts pen_num at offset 292 of TRD_HEAD.
        b.U8(0);
        b.U16(static_cast<uint16_t>(penNum >= 0 ? penNum : static_cast<int32_t>(pens.size())));
        b.U16(0);
        b.U32(static_cast<uint32_t>(sampleNum >= 0 ? sampleNum : lines.size()));
        b.U32(static_cast<uint32_t>(eventNum >= 0 ? eventNum : events.size()));
        b.U32(static_cast<uint32_t>(commentNum >= 0 ? commentNum : comments.size()));
        b.U16(2);  // speed 1s
        // Pads TRD_HEAD up to szHead, so a larger szHead leaves extra zeros for the reader to
        // skip.
        b.Zeros(szHead - (b.bytes.size() - headStart));
        for (const FixturePen& pen : pens) {
            const size_t start = b.bytes.size();
            b.U16(pen.index);
            b.U16(pen.type);
            b.U16(pen.chNo);
            b.U16(0);
            b.Text(pen.name, 49);
            b.Text("comment", 49);
            // Only DI pens get on and off names, and only AI pens get a scale of -50 to 200.
            b.Text(pen.type == 2 ? "on" : "", 25);
            b.Text(pen.type == 2 ? "off" : "", 25);
            b.F64(pen.type == 1 ? 200.0 : 0.0);
            b.F64(pen.type == 1 ? -50.0 : 0.0);
            b.F64(0.0);
            b.U16(2);
            b.U16(0);
            b.F64(100.0);
            b.F64(0.0);
            b.U32(pen.color);
            b.U16(1);
            // The fields add up to 232 bytes; the padding after them is filled only when szPenInf
            // is larger.
            b.Text(pen.type == 2 ? "" : "degC", 26);
            b.Zeros(szPenInf - (b.bytes.size() - start));
        }
        if (version >= 20000) {
            for (size_t p = 0; p < pens.size(); ++p) {
                // exp is the 1-based pen order, log is 0.
                b.U16(static_cast<uint16_t>(p + 1));
                b.U16(0);
                b.Zeros(szPenInf2 - 4);
            }
        }
        for (const FixtureLine& line : lines) {
            Stamp(b, line.second);
            for (uint32_t value : line.values) {
                b.U32(value);
            }
        }
        for (const FixtureNote& e : events) {
            b.U16(0xEEEE);
            // Every event is a DI event on channel 1, named DI1, stamped at second 1.
            Stamp(b, 1);
            b.U16(1);  // DI
            b.U16(0);
            b.Text("DI1", 49);
            b.Text("door", 49);
            b.Text(e.text, 100);
            b.U32(e.color);
            b.U32(static_cast<uint32_t>(e.pos));
            b.U16(0);
            b.U16(0);
        }
        for (const FixtureNote& c : comments) {
            b.U16(0xCCCC);
            // A comment's stamp second equals its position.
            Stamp(b, static_cast<uint16_t>(c.pos));
            b.Text(c.text, 98);
            b.U32(c.color);
            b.U32(static_cast<uint32_t>(c.pos));
        }
        // Bytes after the comments, kept as given.
        b.Raw(workArea);
        return b.bytes;
    }

    // 2024-05-01 00:00:<second>.000, a Wednesday, standard time.
    static void Stamp(TrdBytes& b, uint16_t second) {
        // Year, month, day, hour, minute, second and millisecond as 16-bit words, then two single
        // bytes, 16 bytes in all.
        for (uint32_t v : {2024u, 5u, 1u, 0u, 0u, static_cast<uint32_t>(second), 0u}) {
            b.U16(v);
        }
        b.U8(3);
        b.U8(1);
    }
};

}  // namespace vantrel::test
