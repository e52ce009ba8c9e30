#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "config/recorder_settings.h"

namespace vantrel {
namespace {

// Every check value in declaration order: 12 section values, 36 channel values, 3 composites.
constexpr size_t kCheckWordCount = sizeof(CheckValues) / sizeof(uint32_t);
static_assert(kCheckWordCount == 51);
using CheckWords = std::array<uint32_t, kCheckWordCount>;

CheckWords WordsOf(const CheckValues& check) {
    CheckWords words;
    std::memcpy(words.data(), &check, sizeof check);
    return words;
}

std::string Listing(const CheckWords& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08Xu,%c", words[i], i % 6 == 5 ? '\n' : ' ');
        text += word;
    }
    return text;
}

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
    uint32_t random = 1;
    for (size_t i = 0; i < offsetof(RecorderSettings, check); ++i) {
        random = random * 1664525u + 1013904223u;
        bytes[i] = static_cast<unsigned char>(random >> 24);
    }
    for (int i = 0; i < kPenCount; ++i) {
        auto& pen = s->CFG_PEN[i];
        pen.CH_TYPE = static_cast<PenSource>(i % 5);
        const bool state = pen.CH_TYPE == PenSource::Di || pen.CH_TYPE == PenSource::Do;
        pen.CH_NO = static_cast<uint16_t>(state ? i % 2 : i * 7 % 16);
    }
    s->CFG_PEN[13].CH_NO = 900;
    for (int i = 0; i < kReportChannelCount; ++i) {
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
    auto s = std::make_unique<RecorderSettings>();
    SetDefaults(*s);
    ComputeCheckValues(*s);
    ExpectWords(*s, kDefaultWords);
}

TEST(CheckValuesGolden, RecordWithNoDefaultField) {
    ExpectWords(*PatternRecord(), kPatternWords);
}

}  // namespace
}  // namespace vantrel
