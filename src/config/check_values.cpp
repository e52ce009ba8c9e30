/*
 * Computes CRC-32 check values for a settings record: one per section, one per entry of the Ai,
 * Di, Oi and Do channel tables, and three composites. CCheckImages walks the record and notes each
 * field's bytes with the section and channel scope in force. Store sorts those notes by address
 * and feeds the CRCs. The composites are CRCs over lists of the single values, so they come after
 * Store. The trend and report lists also read the pens and report channels.
 */
#include "config/check_values.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <span>
#include <utility>

#include "config/config_schema.h"
#include "config/crc32.h"

namespace vantrel {
namespace {

// Indexed by the enum's value, so the table order must follow SectionCheck's.
uint32_t CheckValues::*SectionMember(SectionCheck section) {
    static constexpr uint32_t CheckValues::*kMembers[kSectionCheckCount] = {
        &CheckValues::checkComm, &CheckValues::checkCom, &CheckValues::checkLan,
        &CheckValues::checkWeb,  &CheckValues::checkAi,  &CheckValues::checkDi,
        &CheckValues::checkOi,   &CheckValues::checkDo,  &CheckValues::checkAlarm,
        &CheckValues::checkRec,  &CheckValues::checkPen, &CheckValues::checkRep,
    };
    return kMembers[static_cast<size_t>(section)];
}

// Kinds without a table give an empty span, so Store writes no channel values for them.
std::span<uint32_t> ChannelValues(CheckValues& c, ChannelCheck channel) {
    switch (channel) {
        case ChannelCheck::Ai:
            return c.checkAiChannel;
        case ChannelCheck::Di:
            return c.checkDiChannel;
        case ChannelCheck::Oi:
            return c.checkOiChannel;
        case ChannelCheck::Do:
            return c.checkDoChannel;
        default:
            return {};
    }
}

constexpr int kChannelKinds = 5;  // ChannelCheck values
constexpr int kMostChannels = std::max({kAiCount, kDiCount, kOiCount, kDoCount});

// Walks the settings tree and gathers every field's part of the byte images of the check values
// it feeds. Each image takes its fields in record order, whatever the order of the file.
class CCheckImages {
  public:
    CCheckImages() { pieces_.reserve(kExpectedPieces); }

    // A feed naming a section starts a fresh scope with no channel entry yet. An Inherited feed
    // copies the enclosing scope, entry index included. Returns true every time.
    bool Enter(std::string_view, CheckFeed feed = {}) {
        scopes_.push_back(feed.section == SectionCheck::Inherited
                              ? scopes_.back()
                              : Scope{feed.section, feed.channel, -1});
        return true;
    }

    void Leave() { scopes_.pop_back(); }

    template <typename F>
    void Each(std::string_view, int count, F body) {
        // Each pass copies the enclosing scope. In a channel scope not yet inside an entry, the
        // loop index becomes the entry, so fields under the i-th repetition feed the i-th
        // channel's value. An index set by an outer loop is kept.
        for (int i = 0; i < count; ++i) {
            Scope entry = scopes_.back();
            if (entry.channel != ChannelCheck::None && entry.index < 0)
                entry.index = static_cast<int8_t>(i);
            scopes_.push_back(entry);
            body(i);
            scopes_.pop_back();
        }
    }

    void U16(std::string_view, const uint16_t& field, Range, CheckImage image = {}) {
        // CheckImage::Zero puts zero bytes of the field's width into the image. The field's value
        // then cannot change the check value, while its place in the image still counts.
        Number(&field, image == CheckImage::Zero ? 0u : field, sizeof field);
    }
    void I16(std::string_view, const int16_t& field, Range) {
        // The signed value enters as 16 bits, for example -1 as bytes FF FF.
        Number(&field, static_cast<uint16_t>(field), sizeof field);
    }
    void U32(std::string_view, const uint32_t& field, Range) {
        Number(&field, field, sizeof field);
    }
    void F64(std::string_view, const double& field) {
        // The double enters as its bit pattern, so 0.0 and -0.0 give different images.
        Number(&field, std::bit_cast<uint64_t>(field), sizeof field);
    }
    template <typename E>
    void Enum(std::string_view, const E& field) {
        Number(&field, static_cast<uint32_t>(field), sizeof(uint32_t));
    }
    template <size_t N>
    void Text(std::string_view, const char (&field)[N]) {
        // Keeps a pointer to the array rather than a copy, so the record must outlive Store.
        pieces_.push_back({field, 0, static_cast<uint32_t>(N), true, scopes_.back()});
    }

    void Store(CheckValues& c) {
        // Sorting by address puts the pieces in record order, whatever order the visit took.
        // std::less gives a total order on pointers where < does not promise one.
        std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
            return std::less<const void*>{}(a.at, b.at);
        });
        CCrc32 sections[kSectionCheckCount];
        CCrc32 channels[kChannelKinds][kMostChannels];
        for (const Piece& piece : pieces_) {
            // Serialises little-endian whatever the host's byte order, and only the low size bytes
            // are fed. For example, a uint16_t 0x1234 enters as 34 12.
            std::array<uint8_t, sizeof piece.number> number;
            for (size_t i = 0; i < number.size(); ++i)
                number[i] = static_cast<uint8_t>(piece.number >> (8 * i));
            const void* bytes = piece.text ? piece.at : number.data();
            // A piece feeds its section's CRC and, inside a channel entry, that entry's CRC too.
            // Pieces under the root scope feed no section.
            if (piece.scope.section != SectionCheck::Inherited)
                sections[static_cast<size_t>(piece.scope.section)].Bytes(bytes, piece.size);
            if (piece.scope.index >= 0) {
                channels[static_cast<size_t>(piece.scope.channel)][piece.scope.index].Bytes(
                    bytes, piece.size);
            }
        }
        for (int section = 0; section < kSectionCheckCount; ++section)
            c.*SectionMember(static_cast<SectionCheck>(section)) = sections[section].Value();
        for (int kind = 0; kind < kChannelKinds; ++kind) {
            const std::span<uint32_t> values = ChannelValues(c, static_cast<ChannelCheck>(kind));
            // Only as many channel CRCs as the table holds are stored, for example kDiCount for
            // Di, though each row has kMostChannels.
            for (size_t n = 0; n < values.size(); ++n)
                values[n] = channels[kind][n].Value();
        }
    }

  private:
    static constexpr size_t kExpectedPieces = 4096;  // a little more than the record's fields

    struct Scope {
        SectionCheck section;
        ChannelCheck channel;
        int8_t index;  // entry of the channel table, once entered
    };

    // One field's part of the images: a whole text array (terminator and zero fill included) or
    // the `size` low bytes of a number, little-endian. Padding never enters an image.
    struct Piece {
        const void* at;  // the field's place in the record
        uint64_t number;
        uint32_t size;
        bool text;
        Scope scope;
    };

    void Number(const void* at, uint64_t value, size_t size) {
        pieces_.push_back({at, value, static_cast<uint32_t>(size), false, scopes_.back()});
    }

    // The root scope has no section, so scopes_.back() is valid before the first Enter and fields
    // outside any section feed no CRC.
    std::vector<Scope> scopes_{{SectionCheck::Inherited, ChannelCheck::None, -1}};
    std::vector<Piece> pieces_;
};

template <size_t N>
uint32_t CrcOfText(const char (&text)[N]) {
    CCrc32 crc;
    crc.Text(text);
    return crc.Value();
}

// Channel numbers come from the file reader (0..15) or the dialogs; one outside the table
// contributes zero instead of reading past it.
template <size_t N>
uint32_t ChannelValue(const uint32_t (&values)[N], uint16_t channel) {
    return channel < N ? values[channel] : 0u;
}

// Each word enters through CCrc32::U32, so a composite depends on the order of its list.
uint32_t CrcOfWords(const std::vector<uint32_t>& words) {
    CCrc32 crc;
    for (uint32_t word : words)
        crc.U32(word);
    return crc.Value();
}

// The single values each composite starts with.
constexpr SectionCheck kAcquisitionSections[] = {
    SectionCheck::Comm, SectionCheck::Com, SectionCheck::Lan, SectionCheck::Ai,
    SectionCheck::Di,   SectionCheck::Oi,  SectionCheck::Do,  SectionCheck::Alarm,
};
constexpr SectionCheck kTrendSections[] = {SectionCheck::Comm, SectionCheck::Com, SectionCheck::Lan,
                                           SectionCheck::Rec, SectionCheck::Pen};
constexpr SectionCheck kReportSections[] = {SectionCheck::Comm, SectionCheck::Com,
                                            SectionCheck::Lan, SectionCheck::Rep};

std::vector<uint32_t> SectionWords(const CheckValues& c, std::span<const SectionCheck> sections) {
    std::vector<uint32_t> words;
    for (SectionCheck section : sections)
        words.push_back(c.*SectionMember(section));
    return words;
}

}  // namespace

// Starts with the shared and recording section values, then adds one word per pen: its channel's
// value. A Di or Do pen also adds the CRCs of its two alarm display texts. A pen with another
// source adds 0. A Di or Do channel number outside the table adds only the zero, without the
// texts.
std::vector<uint32_t> TrendCheckWords(const RecorderSettings& s) {
    const CheckValues& c = s.check;
    std::vector<uint32_t> words = SectionWords(c, kTrendSections);
    for (const auto& pen : s.CFG_PEN) {
        switch (pen.CH_TYPE) {
            case PenSource::Ai:
                words.push_back(ChannelValue(c.checkAiChannel, pen.CH_NO));
                break;
            case PenSource::Oi:
                words.push_back(ChannelValue(c.checkOiChannel, pen.CH_NO));
                break;
            case PenSource::Di:
                words.push_back(ChannelValue(c.checkDiChannel, pen.CH_NO));
                if (pen.CH_NO < kDiCount) {
                    words.push_back(CrcOfText(s.ALARM.DI[pen.CH_NO][0].DISP));
                    words.push_back(CrcOfText(s.ALARM.DI[pen.CH_NO][1].DISP));
                }
                break;
            case PenSource::Do:
                words.push_back(ChannelValue(c.checkDoChannel, pen.CH_NO));
                if (pen.CH_NO < kDoCount) {
                    words.push_back(CrcOfText(s.ALARM.DO[pen.CH_NO][0].DISP));
                    words.push_back(CrcOfText(s.ALARM.DO[pen.CH_NO][1].DISP));
                }
                break;
            default:
                words.push_back(0);
                break;
        }
    }
    return words;
}

// Shared and report section values come first. Each report channel then adds its Ai or Oi
// channel's value, or 0 for any other source.
std::vector<uint32_t> ReportCheckWords(const RecorderSettings& s) {
    const CheckValues& c = s.check;
    std::vector<uint32_t> words = SectionWords(c, kReportSections);
    for (const auto& channel : s.CFG_REP.CH) {
        switch (channel.CH_TYPE) {
            case ReportSource::Ai:
                words.push_back(ChannelValue(c.checkAiChannel, channel.CH_NO));
                break;
            case ReportSource::Oi:
                words.push_back(ChannelValue(c.checkOiChannel, channel.CH_NO));
                break;
            default:
                words.push_back(0);
                break;
        }
    }
    return words;
}

// Order matters here. Store must fill the single values before the composites read them from
// s.check. The visit goes through a const view, so it cannot change the record.
void ComputeCheckValues(RecorderSettings& s) {
    CCheckImages images;
    VisitConfigTree(images, std::as_const(s));
    CheckValues& c = s.check;
    images.Store(c);
    c.checkAcquisition = CrcOfWords(SectionWords(c, kAcquisitionSections));
    c.checkTrend = CrcOfWords(TrendCheckWords(s));
    c.checkReport = CrcOfWords(ReportCheckWords(s));
}

}  // namespace vantrel
