/*
 * Pins and cross-checks ComputeCheckValues, which fills the check member of RecorderSettings with
 * 51 32-bit words. Two golden tests compare every word for the default record and for a record
 * whose bytes before check follow a fixed pseudo-random pattern. The schema test lists each field
 * through VisitConfigTree, changes that field alone and recomputes. It then expects exactly the
 * words kContainerFeeds derives from the field's path: its section word, its channel's word and
 * the composites, where a channel's trend and report composites depend on whether a pen or report
 * channel shows it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "config/config_schema.h"
#include "config/recorder_settings.h"

namespace vantrel {
namespace {

// Every check value in declaration order: 12 section values, 36 channel values, 3 composites.
constexpr size_t kCheckWordCount = sizeof(CheckValues) / sizeof(uint32_t);
// CheckValues must span exactly 51 words, so adding or removing a check value stops the build here
// before the pinned tables fall out of step.
static_assert(kCheckWordCount == 51);
using CheckWords = std::array<uint32_t, kCheckWordCount>;

// Copies the check values as raw words, so comparisons see their stored image rather than field
// names.
CheckWords WordsOf(const CheckValues& check) {
    CheckWords words;
    std::memcpy(words.data(), &check, sizeof check);
    return words;
}

// Prints the words as C++ literals in the same form as the pinned tables below, with a newline
// after every sixth word, so a failing run shows the computed table whole.
std::string Listing(const CheckWords& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08Xu,%c", words[i], i % 6 == 5 ? '\n' : ' ');
        text += word;
    }
    return text;
}

// Each differing word is reported by its index first, and the whole computed table follows once if
// any word differed.
void ExpectWords(const RecorderSettings& settings, const CheckWords& expected) {
    const CheckWords actual = WordsOf(settings.check);
    for (size_t i = 0; i < kCheckWordCount; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "check word " << i;
    if (actual != expected)
        ADD_FAILURE() << "computed:\n" << Listing(actual);
}

// Every byte before the check values holds a value no default has, padding included; the pens
// and report channels then point at every kind of source, one of them past the channel tables.
std::unique_ptr<RecorderSettings> PatternRecord() {
    auto s = std::make_unique<RecorderSettings>();
    auto* bytes = reinterpret_cast<unsigned char*>(s.get());
    // A fixed-seed linear congruential sequence whose top byte fills each byte, so every run
    // writes the same pattern.
    uint32_t random = 1;
    // Stops at check, so that only ComputeCheckValues writes the check words.
    for (size_t i = 0; i < offsetof(RecorderSettings, check); ++i) {
        random = random * 1664525u + 1013904223u;
        bytes[i] = static_cast<unsigned char>(random >> 24);
    }
    for (int i = 0; i < kPenCount; ++i) {
        auto& pen = s->CFG_PEN[i];
        pen.CH_TYPE = static_cast<PenSource>(i % 5);
        const bool state = pen.CH_TYPE == PenSource::Di || pen.CH_TYPE == PenSource::Do;
        // Pens on Di or Do take channel 0 or 1 and the others i * 7 % 16, so pen 3 gets channel 5
        // unless its source is Di or Do.
        pen.CH_NO = static_cast<uint16_t>(state ? i % 2 : i * 7 % 16);
    }
    s->CFG_PEN[13].CH_NO = 900;
    for (int i = 0; i < kReportChannelCount; ++i) {
        // Report channel i gets source i % 3 and channel 15 - i, counting down from 15 at channel
        // 0.
        s->CFG_REP.CH[i].CH_TYPE = static_cast<ReportSource>(i % 3);
        s->CFG_REP.CH[i].CH_NO = static_cast<uint16_t>(15 - i);
    }
    s->CFG_REP.CH[14].CH_NO = 77;
    ComputeCheckValues(*s);
    return s;
}

// Pinned values: any change of a byte image (field order, width, byte order, padding) shows here.
constexpr CheckWords kDefaultWords{
    0x99F8B879u, 0x99F8B879u, 0x4B00A5C0u, 0xF56DB010u, 0xCD32FFA0u, 0xA8E0F9D6u, 0x507FB2ECu,
    0x8ABF074Au, 0x170031F0u, 0x3E8C5CEFu, 0x337FF60Au, 0x420DE806u, 0x6480D3B9u, 0x3CDEA138u,
    0x0B148F47u, 0x8C62443Au, 0xBBA86A45u, 0xE3F618C4u, 0xD43C36BBu, 0x366A887Fu, 0x01A0A600u,
    0xB18BDCEBu, 0xA39E5300u, 0x95A0C33Du, 0x87B54CD6u, 0xF9DDE347u, 0xEBC86CACu, 0xDDF6FC91u,
    0xEDCB7B12u, 0xF6592241u, 0x72EA844Cu, 0xD93DDE03u, 0xBF8F17C6u, 0x55E26CDCu, 0x3350A519u,
    0x9887FF56u, 0xFE353693u, 0x972C0F23u, 0xF19EC6E6u, 0x149BE6BCu, 0xA069E966u, 0xA60EFF49u,
    0x12FCF093u, 0xAAC0D317u, 0x1E32DCCDu, 0x1855CAE2u, 0xD249597Du, 0xC9DB002Eu, 0x5A39CF7Fu,
    0x68CCD23Cu, 0x15A78C98u};

constexpr CheckWords kPatternWords{
    0x130F4520u, 0x9A10BDF1u, 0xE18DF85Eu, 0x14AEE12Du, 0xC4319AEBu, 0x256DCEADu, 0x9E874609u,
    0xED40100Au, 0x37873DA0u, 0xCFB7006Au, 0x420AF0DAu, 0xBDA829EBu, 0x23B657B3u, 0xA2425A8Du,
    0xA3C42324u, 0x48B0D734u, 0xE1E249A1u, 0x17C48561u, 0x4049C091u, 0x55E057CEu, 0x87710C0Cu,
    0x8E4D0A91u, 0xB08AF187u, 0xBB39D62Bu, 0xE44A1D9Eu, 0xA92F0286u, 0x03F3CD11u, 0xB8C7D3F5u,
    0xF186561Fu, 0x202E210Fu, 0x6BB3B783u, 0xD7513B51u, 0x54651E2Eu, 0x6D1F23C8u, 0xC51B23FBu,
    0xCBF037B4u, 0x92DCEE5Au, 0xDF6B805Cu, 0x7F2721C0u, 0x16AAFE9Cu, 0xF1F3D41Bu, 0x947B9BCFu,
    0x78EAF3D5u, 0xA168E30Bu, 0xDF74213Bu, 0x33AA0ED5u, 0x8F50B9C8u, 0xB832071Au, 0x2ED4977Du,
    0x6F8BD048u, 0xD450F30Eu};

TEST(CheckValuesGolden, DefaultRecord) {
    auto s = MakeDefaultSettings();
    ComputeCheckValues(*s);
    ExpectWords(*s, kDefaultWords);
}

TEST(CheckValuesGolden, RecordWithNoDefaultField) {
    ExpectWords(*PatternRecord(), kPatternWords);
}

// Each field of the record as the schema walks it: its path below the root and its place.
struct FieldPlace {
    // The width Change flips: I16 is flipped as a 16-bit word like U16, and Enum as a 32-bit word.
    enum class Kind { U16, I16, U32, F64, Enum, Text };
    std::string path;  // "CFG_AI/AI3/SCALE/ZERO"
    size_t offset;
    Kind kind;
};

// A visitor for VisitConfigTree that only records where each leaf field sits. Enter and Leave keep
// a stack of container names, and Each pushes an indexed name such as AI3 for entry 3 around the
// body. Each leaf call adds one FieldPlace built from that stack and the field's address.
class CFieldLister {
  public:
    explicit CFieldLister(const RecorderSettings& record) : record_(&record) {}

    // Returns true for every container and ignores its check feed.
    bool Enter(std::string_view name, CheckFeed = {}) {
        path_.emplace_back(name);
        return true;
    }
    void Leave() { path_.pop_back(); }
    template <typename F>
    void Each(std::string_view base, int count, F body) {
        for (int i = 0; i < count; ++i) {
            path_.push_back(std::string(base) + std::to_string(i));
            body(i);
            path_.pop_back();
        }
    }
    // The range and check image are ignored; only the field's address and width matter.
    void U16(std::string_view name, const uint16_t& field, Range, CheckImage = {}) {
        Add(name, &field, FieldPlace::Kind::U16);
    }
    void I16(std::string_view name, const int16_t& field, Range) {
        Add(name, &field, FieldPlace::Kind::I16);
    }
    void U32(std::string_view name, const uint32_t& field, Range) {
        Add(name, &field, FieldPlace::Kind::U32);
    }
    void F64(std::string_view name, const double& field) {
        Add(name, &field, FieldPlace::Kind::F64);
    }
    template <typename E>
    void Enum(std::string_view name, const E& field) {
        // Enums are changed as 32-bit words, so each must be four bytes wide.
        static_assert(sizeof(E) == sizeof(uint32_t));
        Add(name, &field, FieldPlace::Kind::Enum);
    }
    template <size_t N>
    void Text(std::string_view name, const char (&field)[N]) {
        // A text field is located by its first character, the one Change flips.
        Add(name, field, FieldPlace::Kind::Text);
    }

    std::vector<FieldPlace> fields;

  private:
    // The offset is the field's address minus the record's, so it applies to any RecorderSettings,
    // such as the copies the test changes.
    void Add(std::string_view name, const void* at, FieldPlace::Kind kind) {
        std::string path;
        for (size_t i = 1; i < path_.size(); ++i)  // below the root element
            path += path_[i] + "/";
        path += name;
        const auto offset = static_cast<size_t>(static_cast<const char*>(at) -
                                                reinterpret_cast<const char*>(record_));
        fields.push_back({std::move(path), offset, kind});
    }

    const RecorderSettings* record_;
    std::vector<std::string> path_;
};

// Changes a value at a raw offset through memcpy rather than a typed pointer: integers get their
// lowest bit flipped, and doubles get 1.0 added.
template <typename T>
void Flip(unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::is_floating_point_v<T>)
        value += 1.0;
    else
        value ^= 1;
    std::memcpy(at, &value, sizeof value);
}

void Change(RecorderSettings& s, const FieldPlace& field) {
    unsigned char* at = reinterpret_cast<unsigned char*>(&s) + field.offset;
    // I16 flipped as uint16_t changes the same bit, and text changes only its first character.
    switch (field.kind) {
        case FieldPlace::Kind::U16:
        case FieldPlace::Kind::I16:
            Flip<uint16_t>(at);
            break;
        case FieldPlace::Kind::U32:
        case FieldPlace::Kind::Enum:
            Flip<uint32_t>(at);
            break;
        case FieldPlace::Kind::F64:
            Flip<double>(at);
            break;
        case FieldPlace::Kind::Text:
            Flip<uint8_t>(at);
            break;
    }
}

// The index of the check word holding a byte offset of CheckValues; for example, offset 8 is word
// 2.
constexpr size_t WordAt(size_t offset) {
    return offset / sizeof(uint32_t);
}
// One past the last word, so it can mean no word in the table below.
constexpr size_t kNoWord = kCheckWordCount;
constexpr size_t kAcquisitionWord = WordAt(offsetof(CheckValues, checkAcquisition));
constexpr size_t kTrendWord = WordAt(offsetof(CheckValues, checkTrend));
constexpr size_t kReportWord = WordAt(offsetof(CheckValues, checkReport));

// Bits naming which composite check values a change reaches: the first three unconditionally, the
// last two only when a pen or report channel shows the changed channel.
enum Composite : unsigned {
    Acquisition = 1,
    Trend = 2,
    Report = 4,
    TrendIfShown = 8,    // checkTrend when a pen shows the channel
    ReportIfShown = 16,  // checkReport when a report channel shows it
};

// What a change of a field below each container changes; the longest matching path decides, and
// '#' stands for an entry number, the first one being the channel's.
struct ContainerFeeds {
    std::string_view path;
    size_t section;       // word of the single value
    size_t channelTable;  // word of the table's first channel value, or kNoWord
    PenSource pen;        // the pen source that shows the channel
    ReportSource report;  // the report source that shows it
    unsigned composites;
};

// CFG_TYPE, CFG_COM and CFG_LAN feed all three composites.
constexpr unsigned kAllComposites = Acquisition | Trend | Report;
// A field uses only its longest matching entry, so an alarm setting under CFG_AI/AI# changes
// checkAlarm and checkAcquisition but not the channel's own word. A DI or DO state text also adds
// the trend composite when a pen shows that channel. CFG_LAN/TARGET#/TIMEOUT maps to no word at
// all, and CFG_WEB maps only to its section word.
constexpr ContainerFeeds kContainerFeeds[] = {
    {"CFG_TYPE", WordAt(offsetof(CheckValues, checkComm)), kNoWord, PenSource::None,
     ReportSource::None, kAllComposites},
    {"CFG_COM", WordAt(offsetof(CheckValues, checkCom)), kNoWord, PenSource::None,
     ReportSource::None, kAllComposites},
    {"CFG_LAN", WordAt(offsetof(CheckValues, checkLan)), kNoWord, PenSource::None,
     ReportSource::None, kAllComposites},
    {"CFG_LAN/TARGET#/TIMEOUT", kNoWord, kNoWord, PenSource::None, ReportSource::None, 0},
    {"CFG_WEB", WordAt(offsetof(CheckValues, checkWeb)), kNoWord, PenSource::None,
     ReportSource::None, 0},
    {"CFG_AI/AI#", WordAt(offsetof(CheckValues, checkAi)),
     WordAt(offsetof(CheckValues, checkAiChannel)), PenSource::Ai, ReportSource::Ai,
     Acquisition | TrendIfShown | ReportIfShown},
    {"CFG_DI/DI#", WordAt(offsetof(CheckValues, checkDi)),
     WordAt(offsetof(CheckValues, checkDiChannel)), PenSource::Di, ReportSource::None,
     Acquisition | TrendIfShown},
    {"CFG_OI/OI#", WordAt(offsetof(CheckValues, checkOi)),
     WordAt(offsetof(CheckValues, checkOiChannel)), PenSource::Oi, ReportSource::Oi,
     Acquisition | TrendIfShown | ReportIfShown},
    {"CFG_DO/DO#", WordAt(offsetof(CheckValues, checkDo)),
     WordAt(offsetof(CheckValues, checkDoChannel)), PenSource::Do, ReportSource::None,
     Acquisition | TrendIfShown},
    {"CFG_AI/AI#/ALARM", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord, PenSource::None,
     ReportSource::None, Acquisition},
    {"CFG_OI/OI#/ALARM", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord, PenSource::None,
     ReportSource::None, Acquisition},
    {"CFG_DI/DI#/ALARM", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord, PenSource::None,
     ReportSource::None, Acquisition},
    {"CFG_DO/DO#/ALARM", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord, PenSource::None,
     ReportSource::None, Acquisition},
    // A pen on a DI or DO shows its state texts.
    {"CFG_DI/DI#/ALARM/ZONE#/DISP", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord,
     PenSource::Di, ReportSource::None, Acquisition | TrendIfShown},
    {"CFG_DO/DO#/ALARM/ZONE#/DISP", WordAt(offsetof(CheckValues, checkAlarm)), kNoWord,
     PenSource::Do, ReportSource::None, Acquisition | TrendIfShown},
    {"CFG_REC", WordAt(offsetof(CheckValues, checkRec)), kNoWord, PenSource::None,
     ReportSource::None, Trend},
    {"CFG_PEN", WordAt(offsetof(CheckValues, checkPen)), kNoWord, PenSource::None,
     ReportSource::None, Trend},
    {"CFG_REP", WordAt(offsetof(CheckValues, checkRep)), kNoWord, PenSource::None,
     ReportSource::None, Report},
};

// Whether `pattern` names `path` or a container above it; `channel` receives the first entry
// number.
bool Matches(std::string_view pattern, std::string_view path, int& channel) {
    channel = -1;
    size_t p = 0;
    // Literal characters must match one for one, while '#' takes a run of digits, so CFG_AI/AI#
    // against CFG_AI/AI12/SCALE/ZERO reads 12 and stops at the slash.
    for (char c : pattern) {
        if (c != '#') {
            if (p >= path.size() || path[p] != c)
                return false;
            ++p;
            continue;
        }
        int number = 0;
        const size_t start = p;
        for (; p < path.size() && path[p] >= '0' && path[p] <= '9'; ++p)
            number = number * 10 + (path[p] - '0');
        // A '#' with no digit under it is no match.
        if (p == start)
            return false;
        // Only the first number, the channel's, is kept; a later one, such as a ZONE# number, is
        // read and dropped.
        if (channel < 0)
            channel = number;
    }
    // The pattern must end where the path ends or at a slash, so it names a whole container and
    // not the front part of a longer name.
    return p == path.size() || path[p] == '/';
}

// Turns a field path into the check words its change must reach: the longest matching pattern
// wins, and the base record's pens and report channels decide the IfShown composites.
std::set<size_t> ExpectedWords(const RecorderSettings& base, std::string_view path) {
    const ContainerFeeds* best = nullptr;
    int channel = -1;
    for (const auto& feeds : kContainerFeeds) {
        int number = -1;
        if (Matches(feeds.path, path, number) &&
            (best == nullptr || feeds.path.size() > best->path.size())) {
            best = &feeds;
            channel = number;
        }
    }
    std::set<size_t> words;
    // A path under no listed container must change no word at all.
    if (best == nullptr)
        return words;
    if (best->section != kNoWord)
        words.insert(best->section);
    if (best->channelTable != kNoWord)
        words.insert(best->channelTable + static_cast<size_t>(channel));
    // A pen shows the channel when its source and channel number equal the entry's; with no '#'
    // the channel is -1, which no unsigned CH_NO equals.
    const bool penShows = std::any_of(
        std::begin(base.CFG_PEN), std::end(base.CFG_PEN),
        [&](const PenSettings& pen) { return pen.CH_TYPE == best->pen && pen.CH_NO == channel; });
    const bool reportShows =
        std::any_of(std::begin(base.CFG_REP.CH), std::end(base.CFG_REP.CH),
                    [&](const ReportChannelSettings& ch) {
                        return ch.CH_TYPE == best->report && ch.CH_NO == channel;
                    });
    if ((best->composites & Acquisition) != 0)
        words.insert(kAcquisitionWord);
    // Recorder and pen settings always reach checkTrend, while a channel reaches it only when some
    // pen shows it; checkReport follows the same rule with report channels.
    if ((best->composites & Trend) != 0 || ((best->composites & TrendIfShown) != 0 && penShows))
        words.insert(kTrendWord);
    if ((best->composites & Report) != 0 ||
        ((best->composites & ReportIfShown) != 0 && reportShows))
        words.insert(kReportWord);
    return words;
}

std::string WordList(const std::set<size_t>& words) {
    std::string text;
    for (size_t word : words)
        text += std::to_string(word) + " ";
    return text;
}

// For each listed field in turn, the base is copied, only that field is changed, the check values
// are recomputed, and the changed words are compared with ExpectedWords.
void ExpectEachFieldChangesItsCheckValues(const RecorderSettings& base) {
    CFieldLister lister(base);
    VisitConfigTree(lister, base);
    // More than 1000 fields shows the walk listed the bulk of the record and not just a few
    // sections.
    ASSERT_GT(lister.fields.size(), 1000u);
    const CheckWords before = WordsOf(base.check);
    // One record is reused, and copying the base over it each time keeps changes from
    // accumulating.
    auto changed = std::make_unique<RecorderSettings>();
    for (const FieldPlace& field : lister.fields) {
        *changed = base;
        Change(*changed, field);
        ComputeCheckValues(*changed);
        const CheckWords after = WordsOf(changed->check);
        std::set<size_t> words;
        for (size_t i = 0; i < kCheckWordCount; ++i) {
            if (after[i] != before[i])
                words.insert(i);
        }
        const std::set<size_t> expected = ExpectedWords(base, field.path);
        EXPECT_EQ(words, expected) << field.path << ": changed words " << WordList(words)
                                   << "expected " << WordList(expected);
    }
}

// Every field the schema knows reaches exactly the check values of its container, so a field
// added to the schema is covered without a further list. The pens and report channels show some
// channels of each kind and leave others out.
TEST(CheckValuesBySchema, EachFieldChangesExactlyItsCheckValues) {
    auto s = MakeDefaultSettings();
    const auto show = [&](int pen, PenSource source, int channel) {
        s->CFG_PEN[pen].CH_TYPE = source;
        s->CFG_PEN[pen].CH_NO = static_cast<uint16_t>(channel);
    };
    for (int i = 0; i < 6; ++i)
        show(i, PenSource::Ai, 2 * i);  // AI1, AI3 .. AI11
    show(6, PenSource::Di, 1);
    show(7, PenSource::Do, 0);
    for (int i = 8; i < 15; ++i)
        show(i, PenSource::Oi, 2 * (i - 8));  // OI1, OI3 .. OI13
    show(15, PenSource::None, 0);
    // Report channels 0 to 7 take AI numbers 15 down to 8, channels 8 to 13 take OI 0 to 5, and
    // the rest take none. With the pens above, AI 8 and 10 are shown by both a pen and a report
    // channel, and AI 0, 2, 4 and 6 by a pen only. AI 9 and 11 to 15 are shown by a report channel
    // only, and the odd AI numbers below 8 by neither.
    for (int i = 0; i < kReportChannelCount; ++i) {
        auto& channel = s->CFG_REP.CH[i];
        channel.CH_TYPE = i < 8 ? ReportSource::Ai : i < 14 ? ReportSource::Oi : ReportSource::None;
        channel.CH_NO = static_cast<uint16_t>(i < 8    ? 15 - i
                                              : i < 14 ? i - 8
                                                       : 0);  // AI9..AI16, OI1..OI6
    }
    // The base's check values are computed first, since every changed copy is compared against
    // them.
    ComputeCheckValues(*s);
    ExpectEachFieldChangesItsCheckValues(*s);
}

}  // namespace
}  // namespace vantrel
