/*
 * Checks the settings validation rules. Each fault function is called once per language through
 * ExpectFault and must report a field with its Japanese and English name, or nothing when the form
 * is accepted. Where several fields fail, only the one checked first is named. Text rules count
 * characters as UTF-16 units, reject malformed UTF-8 and keep each field to a character class;
 * IPv4 texts need four decimal parts of at most 255.
 */
#include "settings_rules/device_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "expect_fault.h"
#include "settings_rules/field_rules.h"
#include "settings_rules/text_rules.h"

namespace vantrel {
namespace {

// Returns a form that every check accepts; each case changes only what it tests.
WirelessLanForm ValidForm() {
    return {"192.168.1.10",  "255.255.255.0", "192.168.1.1",  502,
            "192.168.1.100", "plant-5_G",     "secret key ~!"};
}

TEST(DeviceChecks, AdjustmentTakesOffsetAndGainWithinFiveHundred) {
    const struct {
        int64_t offset;
        int64_t gain;
        const char* field;  // empty: accepted
        const char* ja;
        const char* en;
    } cases[] = {
        {0, 0, "", "", ""},
        {-500, 500, "", "", ""},
        {-501, 0, "ADJUSTMENT/OFFSET", "オフセット", "Offset"},
        {501, 0, "ADJUSTMENT/OFFSET", "オフセット", "Offset"},
        {0, 501, "ADJUSTMENT/GAIN", "ゲイン", "Gain"},
        {500, -501, "ADJUSTMENT/GAIN", "ゲイン", "Gain"},
        {900, 900, "ADJUSTMENT/OFFSET", "オフセット", "Offset"},
    };
    // The bounds are inclusive at ±500. When both values are out of range, the offset is the one
    // named, so it is checked first.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.gain));
        test::ExpectFault(
            [&](UiLanguage language) { return AdjustmentFault(c.offset, c.gain, language); },
            c.field, c.ja, c.en);
    }
    // This label uses a full-width tilde, unlike the hyphen in RangeLabel below.
    EXPECT_EQ(AdjustmentRangeLabel(), "(-500～500)");
}

TEST(DeviceChecks, WirelessLanChecksPortTextsThenAddresses) {
    const struct {
        const char* name;
        void (*change)(WirelessLanForm&);
        const char* field;  // empty: accepted
        const char* ja;
        const char* en;
    } cases[] = {
        {"valid", [](WirelessLanForm&) {}, "", "", ""},
        {"port 0", [](WirelessLanForm& f) { f.port = 0; }, "", "", ""},
        {"port 65535", [](WirelessLanForm& f) { f.port = 65535; }, "", "", ""},
        {"port 65536", [](WirelessLanForm& f) { f.port = 65536; }, "WIRELESS_LAN/PORT",
         "TCPポート番号", "TCP Port"},
        {"port -1", [](WirelessLanForm& f) { f.port = -1; }, "WIRELESS_LAN/PORT", "TCPポート番号",
         "TCP Port"},
        {"SSID with a space", [](WirelessLanForm& f) { f.ssid = "my net"; }, "WIRELESS_LAN/SSID",
         "SSID", "SSID"},
        {"SSID of 32", [](WirelessLanForm& f) { f.ssid = std::string(32, 'a'); }, "", "", ""},
        {"SSID of 33", [](WirelessLanForm& f) { f.ssid = std::string(33, 'a'); },
         "WIRELESS_LAN/SSID", "SSID", "SSID"},
        {"key of 64", [](WirelessLanForm& f) { f.key = std::string(64, '~'); }, "", "", ""},
        {"key of 65", [](WirelessLanForm& f) { f.key = std::string(65, '~'); }, "WIRELESS_LAN/KEY",
         "KEY", "KEY"},
        {"key outside ASCII", [](WirelessLanForm& f) { f.key = "\xE3\x81\x82"; },
         "WIRELESS_LAN/KEY", "KEY", "KEY"},
        {"empty address", [](WirelessLanForm& f) { f.address.clear(); }, "WIRELESS_LAN/ADDRESS",
         "IPアドレス", "IP Address"},
        {"mask of three parts", [](WirelessLanForm& f) { f.mask = "255.255.255"; },
         "WIRELESS_LAN/MASK", "サブネットマスク", "Subnet mask"},
        {"gateway above 255", [](WirelessLanForm& f) { f.gateway = "192.168.1.256"; },
         "WIRELESS_LAN/GATEWAY", "デフォルトゲートウェイ", "Default gateway"},
        {"DHCP start", [](WirelessLanForm& f) { f.dhcpStart = "a.b.c.d"; },
         "WIRELESS_LAN/DHCP_START", "DHCP開始IPアドレス", "DHCP Start IP Address"},
        {"texts before addresses",
         [](WirelessLanForm& f) {
             f.address.clear();
             f.key = "\t";
         },
         "WIRELESS_LAN/KEY", "KEY", "KEY"},
        {"port first",
         [](WirelessLanForm& f) {
             f.ssid = "a b";
             f.port = 70000;
         },
         "WIRELESS_LAN/PORT", "TCPポート番号", "TCP Port"},
    };
    // The port is checked first, then SSID and key, then the addresses. The port takes 0 to 65535,
    // the SSID up to 32 characters without spaces, and the key up to 64 ASCII characters with no
    // tab.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WirelessLanForm form = ValidForm();
        c.change(form);
        test::ExpectFault([&](UiLanguage language) { return WirelessLanFault(form, language); },
                          c.field, c.ja, c.en);
    }
}

TEST(DeviceChecks, Ipv4TextHasFourDecimalPartsOfAtMost255) {
    // Leading zeros pass, but signs, spaces, empty parts, a wrong part count and values over 255
    // fail.
    for (const char* good : {"0.0.0.0", "255.255.255.255", "10.0.0.1", "010.1.1.1"})
        EXPECT_TRUE(IsIpv4Text(good)) << good;
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "1.2.3.", ".1.2.3", "1..2.3", "256.1.1.1", "1.2.3.1000",
          "-1.2.3.4", "+1.2.3.4", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d"})
        EXPECT_FALSE(IsIpv4Text(bad)) << bad;
}

TEST(FieldRules, TextsCountUtf16UnitsAndKeepToTheirClass) {
    // Two characters of six bytes count as two units. A character outside the basic plane counts
    // as two, so "a" plus such a character needs three.
    EXPECT_TRUE(TextFollows("abc", 3, CharClass::Http));
    EXPECT_FALSE(TextFollows("abcd", 3, CharClass::Http));
    EXPECT_TRUE(TextFollows("\xE3\x81\x82\xE3\x81\x84", 2, CharClass::Any));
    // A character beyond the basic plane takes two units.
    EXPECT_FALSE(TextFollows("a\xF0\x9F\x98\x80", 2, CharClass::Any));
    EXPECT_TRUE(TextFollows("a\xF0\x9F\x98\x80", 3, CharClass::Any));
    // The Http class rejects spaces and hyphens, while the Ssid class allows hyphens and
    // underscores.
    EXPECT_FALSE(TextFollows("user name", 32, CharClass::Http));
    EXPECT_TRUE(TextFollows("my-net_5G", 32, CharClass::Ssid));
    EXPECT_FALSE(TextFollows("my-net", 32, CharClass::Http));
    // Malformed UTF-8: a lone continuation byte, an overlong form and an encoded surrogate.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE3\x81"})
        EXPECT_FALSE(TextFollows(bad, 32, CharClass::Any)) << bad;
}

TEST(FieldRules, TextRulesLimitCharactersAndClass) {
    std::string name;
    // Sixteen three-byte characters fit the channel-name rule, but seventeen do not. Web text
    // takes up to 32 characters and no spaces.
    for (int i = 0; i < 16; ++i)
        name += "\xE3\x81\x82";
    EXPECT_TRUE(TextFits(name, field_rules::kChannelNameText));
    EXPECT_FALSE(TextFits(name + "\xE3\x81\x82", field_rules::kChannelNameText));
    EXPECT_FALSE(TextFits("user name", field_rules::kWebText));
    EXPECT_TRUE(TextFits(std::string(32, 'a'), field_rules::kWebText));
    EXPECT_FALSE(TextFits(std::string(33, 'a'), field_rules::kWebText));
}

TEST(FieldRules, RangeLabelsShowTheSchemaRanges) {
    // Range labels print the schema's bounds as (low-high).
    EXPECT_EQ(RangeLabel(field_rules::kPreTrigger.range), "(0-5000)");
    EXPECT_EQ(RangeLabel(field_rules::kPostTrigger.range), "(1-5000)");
}

}  // namespace
}  // namespace vantrel
