// Unit register maps: the information block, the wireless LAN block and the LAN channel mapping.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/lan_config.h"
#include "io/lan_mapping.h"
#include "io/request_buffer.h"
#include "io/unit_information.h"
#include "io/unit_models.h"

namespace vantrel {
namespace {

// The information block is read as big-endian text, so 'A' in the high byte of register 4 becomes
// text1[0]. Text 1 spans registers 4 to 11: sixteen characters plus a zero at index 16. Text 2
// begins at register 12.
TEST(UnitInformation, RegistersBecomeTheRecord) {
    std::array<uint16_t, kUnitInformationCount> regs{};
    regs[0] = 0xFFFF;  // version part 1 is sign-extended
    regs[1] = 40000;
    regs[2] = 7;
    regs[3] = kModelSeldenN4;
    regs[4] = 'A' << 8 | 'B';
    regs[11] = 'Y' << 8 | 'Z';  // last register of text 1
    regs[12] = 'c' << 8 | 'd';
    // data1[0] is register 28 and data2[7] is register 43, so data2 starts at register 36.
    regs[28] = 0x1234;
    regs[43] = 0xBEEF;
    const UnitInformation info = ParseUnitInformation(regs);
    EXPECT_EQ(info.version1, -1);
    // Part 2 is kept unsigned, so 40000 survives, while part 1's 0xFFFF became -1.
    EXPECT_EQ(info.version2, 40000);
    EXPECT_EQ(info.modelCode, kModelSeldenN4);
    EXPECT_EQ(std::string(info.text1, 2), "AB");
    EXPECT_EQ(info.text1[14], 'Y');
    EXPECT_EQ(info.text1[15], 'Z');
    EXPECT_EQ(info.text1[16], '\0');
    EXPECT_EQ(std::string(info.text2), "cd");
    EXPECT_EQ(info.data1[0], 0x1234);
    EXPECT_EQ(info.data2[7], 0xBEEF);
    // The about text is the model's display name, then the three version parts joined by dots with
    // part 1 signed: -1, 40000 and 7 give (-1.40000.7).
    EXPECT_EQ(UnitAboutText(info), "SELDEN-N4 (-1.40000.7)");
    EXPECT_EQ(UnitDisplayName(1), "TORVIK-N16");
    EXPECT_EQ(UnitDisplayName(257), "SELDEN-N16");
    // A zero-initialised record yields an empty about text rather than a name.
    EXPECT_EQ(UnitAboutText(UnitInformation{}), "");
}

// The channels are split evenly, so the unit is channel / (16 / count) and local is the remainder:
// with four units, channel 9 gives 9 / 4 = unit 2 and 9 % 4 = local 1.
TEST(LanMapping, ChannelsOfOneTwoAndFourUnits) {
    struct Case {
        int32_t count;
        int32_t channel;
        UnitChannel expected;
    };
    const Case cases[] = {
        {1, 0, {0, 0}},  {1, 15, {0, 15}}, {2, 7, {0, 7}},  {2, 8, {1, 0}},
        {2, 15, {1, 7}}, {4, 9, {2, 1}},   {4, 15, {3, 3}}, {4, 4, {1, 0}},
    };
    for (const Case& c : cases) {
        const UnitChannel got = LanUnitOfChannel(c.count, c.channel);
        // The streamed count and channel identify the failing case.
        EXPECT_EQ(got.unit, c.expected.unit) << c.count << "/" << c.channel;
        EXPECT_EQ(got.local, c.expected.local) << c.count << "/" << c.channel;
    }

    std::array<UnitInputs, kLanUnitCount> units{};
    for (int32_t k = 0; k < kLanUnitCount; ++k) {
        for (int32_t i = 0; i < kAiCount; ++i) {
            // Each value records its source as 100 times the unit plus the channel, and odd units
            // mark every analogue value fresh, so a mapped array shows where each entry came from.
            units[k].ai[i] = static_cast<int16_t>(100 * k + i);
            units[k].fresh[i] = static_cast<uint8_t>(k % 2);
        }
        units[k].di = {static_cast<int16_t>(10 + k), static_cast<int16_t>(20 + k)};
        // Index 16 of fresh holds DI1's flag and only unit 1 sets it; in a mapped result, index 17
        // holds DI2's flag.
        units[k].fresh[16] = static_cast<uint8_t>(k == 1);
    }
    // With one unit everything comes from unit 0: AI16 is 15, and the two digital inputs are unit
    // 0's 10 and 20.
    const UnitInputs one = MapLanInputs(1, units);
    EXPECT_EQ(one.ai[15], 15);
    EXPECT_EQ(one.di, (std::array<int16_t, 2>{10, 20}));
    // With four units each unit serves four channels, and DI1 and DI2 come from the first digital
    // input of units 0 and 1.
    const UnitInputs four = MapLanInputs(4, units);
    EXPECT_EQ(four.ai[9], 201);   // AI10 is unit 2's AI2
    EXPECT_EQ(four.fresh[5], 1);  // fresh flags travel with their values
    // AI10 comes from unit 2, an even unit, so its flag is 0.
    EXPECT_EQ(four.fresh[9], 0);
    EXPECT_EQ(four.di, (std::array<int16_t, 2>{10, 11}));  // DI2 is unit 1's DI1
    // DI2's flag is unit 1's index-16 flag, moved to index 17.
    EXPECT_EQ(four.fresh[17], 1);

    // With one unit both outputs go to unit 0 and the remaining units get zeros.
    const auto outOne = MapLanOutputs(1, {1, 1});
    EXPECT_EQ(outOne[0], (std::array<int16_t, 2>{1, 1}));
    EXPECT_EQ(outOne[1], (std::array<int16_t, 2>{0, 0}));
    // With four units DO1 goes to unit 0's first output and DO2 to unit 1's first output; unit 3
    // receives nothing.
    const auto outFour = MapLanOutputs(4, {1, 1});
    EXPECT_EQ(outFour[0], (std::array<int16_t, 2>{1, 0}));
    EXPECT_EQ(outFour[1], (std::array<int16_t, 2>{1, 0}));
    EXPECT_EQ(outFour[3], (std::array<int16_t, 2>{0, 0}));
}

// A configuration whose encoded registers the next two tests inspect and alter.
LanBlockRegisters SampleBlock() {
    LanConfig config;
    config.address = {192, 168, 0, 10};
    config.mask = {255, 255, 255, 0};
    config.gateway = {192, 168, 0, 1};
    config.port = 502;
    config.mode = 1;
    config.channel = 40;
    config.dhcpServer = 1;
    config.dhcpStart = {192, 168, 0, 100};
    config.ssid = "Plant_7-a";
    config.key = "pass word!";
    return EncodeLanBlock(config);
}

TEST(LanConfigBlock, FieldsLieInTheirRegisters) {
    const LanBlockRegisters regs = SampleBlock();
    // An address takes two registers holding two octets each, the first in the high byte: 192 *
    // 256 + 168 = 49320, then 0 * 256 + 10 = 10.
    EXPECT_EQ(regs[0], 49320);  // 192.168.0.10
    EXPECT_EQ(regs[1], 10);
    EXPECT_EQ(regs[6], 502);
    EXPECT_EQ(regs[8], 40);
    EXPECT_EQ(regs[12], 0);               // reserved
    EXPECT_EQ(regs[14], 'l' << 8 | 'P');  // first character in the low byte
    EXPECT_EQ(regs[62], 0);

    std::array<uint8_t, kLanBlockBytes> buffer{};
    LanBlockToBuffer(regs, buffer);
    // 49320 is 0xC0A8, so its low byte 0xA8 is written first.
    EXPECT_EQ(buffer[0], 0xA8);  // register 2001, low byte first
    EXPECT_EQ(buffer[1], 0xC0);
    // The low byte of register 14 lands at byte 28, so the SSID's first character 'P' appears
    // there.
    EXPECT_EQ(buffer[28], 'P');
    // Reading the bytes back rebuilds the same registers.
    EXPECT_EQ(LanBlockFromBuffer(buffer), regs);

    const LanConfig back = DecodeLanBlock(regs);
    EXPECT_EQ(back.gateway, (Ipv4Octets{192, 168, 0, 1}));
    EXPECT_EQ(back.dhcpStart, (Ipv4Octets{192, 168, 0, 100}));
    EXPECT_EQ(back.ssid, "Plant_7-a");
    EXPECT_EQ(back.key, "pass word!");
    EXPECT_EQ(back.mode, 1);
}

TEST(LanConfigBlock, DialogRulesForTextsAndChannels) {
    LanBlockRegisters regs = SampleBlock();
    regs[8] = 14;  // not in the channel list: shown as 6 and written back as 6
    LanConfig config = DecodeLanBlock(regs);
    EXPECT_EQ(config.channel, 6);
    EXPECT_EQ(EncodeLanBlock(config)[8], 6);

    regs[14] = ' ' << 8 | 'a';   // a space is not allowed in an SSID
    regs[30] = 0x7F << 8 | 'k';  // nor DEL in a key
    config = DecodeLanBlock(regs);
    // One bad character empties the whole text; it is not merely dropped.
    EXPECT_EQ(config.ssid, "");
    EXPECT_EQ(config.key, "");

    config.ssid = std::string(32, 'S');  // fills the field with no terminating zero
    config.key = std::string(70, 'k');   // cut to its 64 bytes
    const LanBlockRegisters full = EncodeLanBlock(config);
    // Registers 14 to 29 hold the 32 SSID bytes, so even the last one is all 'S'.
    EXPECT_EQ(full[29], 'S' << 8 | 'S');
    EXPECT_EQ(DecodeLanBlock(full).ssid, std::string(32, 'S'));
    // The 70-character key comes back at 64 characters, the size of its field.
    EXPECT_EQ(DecodeLanBlock(full).key, std::string(64, 'k'));

    // Position 0 is channel 1, padded to two places. Positions 0 to 12 are the 2.4 GHz channels 1
    // to 13, and 5 GHz channels run from position 13 (channel 36) to position 16 (channel 48).
    EXPECT_EQ(LanChannelLabel(0), " 1 (2.4GHz)");
    EXPECT_EQ(LanChannelLabel(12), "13 (2.4GHz)");
    EXPECT_EQ(LanChannelLabel(16), "48 (5GHz)");
    // Position 17 gives 6, the same fallback an unlisted channel gets.
    EXPECT_EQ(LanChannelAt(17), 6);
    EXPECT_EQ(LanChannelPosition(36), 13);
}

// The codes live in process-wide state. SeldenN16 has its own default, TorvikN16 stays 0 even
// after an override, and an override for SeldenN4 takes effect.
TEST(UnitModels, WriteEnableCodesHaveDefaultsAndOverrides) {
    EXPECT_EQ(LanWriteEnableCode(kModelSeldenN16), kSeldenN16WriteEnable);
    EXPECT_EQ(LanWriteEnableCode(kModelTorvikN16), 0);
    SetLanWriteEnableCode(kModelSeldenN4, 0x1234);
    SetLanWriteEnableCode(kModelTorvikN16, 0x1234);  // has no wireless LAN block
    EXPECT_EQ(LanWriteEnableCode(kModelSeldenN4), 0x1234);
    EXPECT_EQ(LanWriteEnableCode(kModelSeldenN16), kSeldenN16WriteEnable);
    EXPECT_EQ(LanWriteEnableCode(kModelTorvikN16), 0);
    // Restores SeldenN4's default so the override does not reach later tests in the same process.
    SetLanWriteEnableCode(kModelSeldenN4, kSeldenN4WriteEnable);
}

// The profile sets LanWriteEnable257 in two sections, and the expected 0x1A2B is the [Settings]
// value, written in mixed-case hex.
TEST(UnitModels, WriteEnableCodeFromTheUserProfile) {
    const std::filesystem::path profile =
        std::filesystem::temp_directory_path() / "vantrel-profile-test.conf";
    std::ofstream(profile) << "[General]\nLanWriteEnable257=1\n[Settings]\nLang=en\n"
                              "LanWriteEnable257=0x1A2b\nLanWriteEnable258=70000\n";
    uint16_t code = 0;
    EXPECT_TRUE(ProfileWriteEnableCode(profile.string(), kModelSeldenN16, code));
    EXPECT_EQ(code, 0x1A2B);
    EXPECT_FALSE(ProfileWriteEnableCode(profile.string(), kModelSeldenN4, code));  // not 16-bit
    // TorvikN16 has no entry in the profile, and a missing file also gives false.
    EXPECT_FALSE(ProfileWriteEnableCode(profile.string(), kModelTorvikN16, code));
    EXPECT_FALSE(ProfileWriteEnableCode(profile.string() + ".missing", kModelSeldenN16, code));
    std::filesystem::remove(profile);
}

}  // namespace
}  // namespace vantrel
