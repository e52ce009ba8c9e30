#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "config/config_schema.h"
#include "config/config_xml_reader.h"
#include "config/config_xml_writer.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

std::unique_ptr<RecorderSettings> Defaults() {
    auto settings = std::make_unique<RecorderSettings>();
    SetDefaults(*settings);
    return settings;
}

struct Parsed {
    uint32_t flags = 0;
    std::string detail;
    std::unique_ptr<RecorderSettings> settings;
};

Parsed Parse(const std::string& text) {
    Parsed parsed;
    parsed.settings = Defaults();
    parsed.flags = LoadConfigXml(*parsed.settings, text.data(), text.size(), parsed.detail);
    return parsed;
}

std::string DefaultText() {
    return WriteConfigXml(*Defaults());
}

struct Edit {
    std::string_view from;
    std::string to;
};

// The default file with the first occurrence of each `from` replaced, in order.
std::string Edited(std::initializer_list<Edit> edits) {
    std::string text = DefaultText();
    for (const auto& edit : edits) {
        const size_t at = text.find(edit.from);
        EXPECT_NE(at, std::string::npos) << edit.from;
        if (at != std::string::npos) {
            text.replace(at, edit.from.size(), edit.to);
        }
    }
    return text;
}

std::string Edited(std::string_view from, std::string to) {
    return Edited({{from, std::move(to)}});
}

TEST(ConfigXmlWriter, FirstStartFileBeginsAsDocumented) {
    auto settings = Defaults();
    ApplyMachineFixup(*settings);
    const std::string text = WriteConfigXml(*settings);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<VTR1>\r\n"
        "  <CFG_TYPE>\r\n"
        "    <COMM>Demo</COMM>\r\n"
        "  </CFG_TYPE>\r\n"
        "  <CFG_COM>\r\n"
        "    <COM_PORT>1</COM_PORT>\r\n"
        "    <MACHINE>1</MACHINE>\r\n"
        "  </CFG_COM>\r\n"
        "  <CFG_LAN>\r\n"
        "    <COUNT>1</COUNT>\r\n"
        "    <TARGET0>\r\n"
        "      <MACHINE>0</MACHINE>\r\n"
        "      <IPADR></IPADR>\r\n"
        "      <PORT>502</PORT>\r\n"
        "      <TIMEOUT>10</TIMEOUT>\r\n"
        "    </TARGET0>\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_TRUE(text.ends_with("  </CFG_REP>\r\n</VTR1>\r\n"));
    for (const char* line : {
             "\r\n      <SCALE>\r\n        <ZERO>0.000</ZERO>\r\n        <SPAN>100.000</SPAN>\r\n"
             "        <GAIN>0.100</GAIN>\r\n      </SCALE>\r\n",
             "\r\n        <PRE_LOWER>-10.000</PRE_LOWER>\r\n",
             "\r\n        <ZONE3>\r\n          <NAME></NAME>\r\n          <DELAY>0</DELAY>\r\n"
             "          <COLOR>16753920</COLOR>\r\n          <LEVEL>\r\n"
             "            <L>60.000</L>\r\n            <U>80.000</U>\r\n          </LEVEL>\r\n",
             "\r\n    <SPEED>100ms</SPEED>\r\n",
             "\r\n      <PARAM_A7>\r\n        <CH_TYPE>Const</CH_TYPE>\r\n",
             "\r\n    <CH15>\r\n      <CH_TYPE>Ai</CH_TYPE>\r\n      <CH_NO>15</CH_NO>\r\n",
             "\r\n      <DAY>\r\n        <TITLE></TITLE>\r\n        <OFFSET>0</OFFSET>\r\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(ConfigXmlWriter, EscapesTextByteByByte) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a<b&c'd\"e>f", "a&lt;b&amp;c&apos;d&quot;e&gt;f"},
        {"t\tl\nc\r", "t&#x09;l&#x0A;c&#x0D;"},
        {"x\x01y\x1Fz", "xyz"},  // not allowed in XML 1.0, even as a reference
        {"\xE3\x81\x82\xF0\x9F\x98\x80", "\xE3\x81\x82\xF0\x9F\x98\x80"},
        {"a\xFF\xE3\x81z", "a???z"},
        {"\xEF\xBF\xBE", "???"},  // U+FFFE
    };
    for (const auto& c : cases) {
        std::string out;
        AppendXmlEscaped(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(ConfigXmlReader, DefaultRecordReadsBackUnchanged) {
    auto original = Defaults();
    ComputeCheckValues(*original);
    const std::string text = WriteConfigXml(*original);
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.flags, 0u) << parsed.detail;
    ComputeCheckValues(*parsed.settings);
    EXPECT_EQ(WriteConfigXml(*parsed.settings), text);
    EXPECT_EQ(std::memcmp(&parsed.settings->check, &original->check, sizeof original->check), 0);
}

TEST(ConfigXmlReader, DoublesKeepThreeDecimals) {
    auto settings = Defaults();
    settings->CFG_AI[2].ZERO = 0.1234;
    settings->CFG_PEN[4].LOWER = -2.0005;
    Parsed parsed = Parse(WriteConfigXml(*settings));
    EXPECT_EQ(parsed.flags, 0u);
    EXPECT_EQ(parsed.settings->CFG_AI[2].ZERO, 0.123);
    EXPECT_EQ(parsed.settings->CFG_PEN[4].LOWER, -2.001);  // the double lies below -2.0005
}

TEST(ConfigXmlReader, EscapedTextReadsBackUnchanged) {
    auto settings = Defaults();
    SetText(settings->CFG_AI[0].NAME, "a<b&c'd");
    SetText(settings->ALARM.OI[3].ZONE[2].UPPER,
            "line\r\nnext\ttab \"q\" \xE6\xB8\xA9\xE5\xBA\xA6");
    const std::string text = WriteConfigXml(*settings);
    EXPECT_NE(text.find("<NAME>a&lt;b&amp;c&apos;d</NAME>"), std::string::npos);
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.flags, 0u);
    EXPECT_STREQ(parsed.settings->CFG_AI[0].NAME, "a<b&c'd");
    EXPECT_STREQ(parsed.settings->ALARM.OI[3].ZONE[2].UPPER, settings->ALARM.OI[3].ZONE[2].UPPER);
}

struct FileCase {
    const char* name;
    std::string text;
    uint32_t flags;
    const char* detail;
};

std::vector<FileCase> FileCases() {
    const std::string longName(31, 'N');
    return {
        {"wrong root", Edited({{"<VTR1>", "<root>"}, {"</VTR1>", "</root>"}}), kConfigUnreadable,
         "XML Parse"},
        {"com port 21", Edited("<COM_PORT>1<", "<COM_PORT>21<"), kConfigValueRefused,
         "<VTR1><CFG_COM><COM_PORT>"},
        {"com port 0x14", Edited("<COM_PORT>1<", "<COM_PORT>0x14<"), 0, ""},
        {"zero abc", Edited("<ZERO>0.000<", "<ZERO>abc<"), 0, ""},
        {"comm lower case", Edited("<COMM>Usb<", "<COMM>usb<"), kConfigValueRefused,
         "<VTR1><CFG_TYPE><COMM>"},
        {"extra in web", Edited("</CFG_WEB>", "  <EXTRA>1</EXTRA>\r\n  </CFG_WEB>"),
         kConfigUnknownElement, "<VTR1><CFG_WEB><EXTRA>"},
        {"cut in the middle", DefaultText().substr(0, DefaultText().size() / 2), kConfigUnreadable,
         "XML Parse"},
        {"cut in the declaration", DefaultText().substr(0, 10), kConfigUnreadable, "XML Parse"},
        {"blank file", "  \r\n", kConfigUnreadable, "XML Parse"},
        {"junk after root", DefaultText() + "<VTR1></VTR1>", kConfigUnreadable, "XML Parse"},
        {"lan count 3", Edited({{"<COMM>Usb<", "<COMM>Lan<"}, {"<COUNT>1<", "<COUNT>3<"}}),
         kConfigUnreadable, "Parameter error."},
        {"usb count 3", Edited("<COUNT>1<", "<COUNT>3<"), 0, ""},
        {"time 1s 10m",
         Edited({{"<SPEED>100ms<", "<SPEED>1s<"}, {"<MODE>Samples<", "<MODE>Time<"}}),
         kConfigUnreadable, "Parameter error."},
        {"login space", Edited("<LOGIN>admin<", "<LOGIN>ad min<"), kConfigUnreadable,
         "Parameter error."},
        {"login hyphen", Edited("<LOGIN>admin<", "<LOGIN>ad-min<"), kConfigUnreadable,
         "Parameter error."},
        {"timeout 0", Edited("<TIMEOUT>10<", "<TIMEOUT>0<"), kConfigValueRefused,
         "<VTR1><CFG_LAN><TARGET0><TIMEOUT>"},
        {"tcp port low bits zero", Edited("<PORT>502<", "<PORT>65536<"), kConfigValueRefused,
         "<VTR1><CFG_LAN><TARGET0><PORT>"},
        {"place -1", Edited("<PLACE>2<", "<PLACE>-1<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><PLACE>"},
        {"zone num 6", Edited("<NUM>0<", "<NUM>6<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><ALARM><NUM>"},
        {"color too large", Edited("<COLOR>255<", "<COLOR>16777216<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><ALARM><ZONE0><COLOR>"},
        {"double too large", Edited("<SPAN>100.000<", "<SPAN>1e11<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><SCALE><SPAN>"},
        {"double not a number", Edited("<SPAN>100.000<", "<SPAN>nan<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><SCALE><SPAN>"},
        {"double minus infinity", Edited("<SPAN>100.000<", "<SPAN>-inf<"), kConfigValueRefused,
         "<VTR1><CFG_AI><AI0><SCALE><SPAN>"},
        {"first refusal named", Edited({{"<COMM>Usb<", "<COMM>x<"}, {"<COUNT>1<", "<COUNT>9<"}}),
         kConfigValueRefused, "<VTR1><CFG_TYPE><COMM>"},
        // Children end first: the first element met outside the tree is the NAME of AI16.
        {"index past the end", Edited({{"<AI0>", "<AI16>"}, {"</AI0>", "</AI16>"}}),
         kConfigUnknownElement, "<VTR1><CFG_AI><AI16><NAME>"},
        // The child's start empties the text read so far, so COMM reads an empty name.
        {"value under a leaf", Edited("<COMM>Usb</COMM>", "<COMM>Usb<X>1</X></COMM>"),
         kConfigUnknownElement | kConfigValueRefused, "<VTR1><CFG_TYPE><COMM>"},
        {"name of 31 bytes", Edited("</CFG_WEB>", "<" + longName + "/></CFG_WEB>"),
         kConfigUnknownElement, ""},
        {"name of 32 bytes", Edited("</CFG_WEB>", "<" + longName + "N/></CFG_WEB>"),
         kConfigUnreadable, "XML Parse"},
        {"nine levels",
         Edited("</CFG_WEB>", "<a><b><c><d><e><f><g></g></f></e></d></c></b></a></CFG_WEB>"),
         kConfigUnknownElement, ""},
        {"ten levels",
         Edited("</CFG_WEB>", "<a><b><c><d><e><f><g><h></h></g></f></e></d></c></b></a></CFG_WEB>"),
         kConfigUnreadable, "XML Parse"},
    };
}

TEST(ConfigXmlReader, TableOfFiles) {
    for (const auto& c : FileCases()) {
        Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.flags, c.flags) << c.name;
        if (std::string_view(c.detail).empty() && c.flags != 0)
            continue;
        EXPECT_EQ(parsed.detail, c.detail) << c.name;
    }
}

TEST(ConfigXmlReader, ConvertsValuesByTheirRules) {
    std::string text = Edited("<COM_PORT>1<", "<COM_PORT>0x14<");
    const auto replace = [&](std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace("<MACHINE>0</MACHINE>\r\n  </CFG_COM>", "<MACHINE>2</MACHINE>\r\n  </CFG_COM>");
    replace("<PORT>502<", "<PORT>0x10001<");  // 16-bit fields keep their low bits
    replace("<DO>0<", "<DO>0xFFFFFFFF<");
    replace("<RESET_OI>0<", "<RESET_OI>-1<");
    replace("<ZERO>0.000<", "<ZERO>0x4059000000000000<");  // IEEE pattern of 100.0
    replace("<SPAN>100.000<", "<SPAN>inf<");               // refused by the converter: 0.0
    replace("<GAIN>0.100<", "<GAIN> +2.5<");
    replace("<PRE_UPPER>10.000<", "<PRE_UPPER>1e10<");
    replace("<AI15>", "<AI0x0F>");
    replace("</AI15>", "</AI0x0F>");
    replace("<COLOR>255<", "<COLOR>0x0000ff<");  // AI1 zone 1
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.flags, 0u) << parsed.detail;
    const RecorderSettings& s = *parsed.settings;
    EXPECT_EQ(s.CFG_COM.COM_PORT, 20);
    EXPECT_EQ(s.CFG_COM.MACHINE, 2);
    EXPECT_EQ(s.CFG_LAN.TARGET[0].PORT, 1);
    EXPECT_EQ(s.ALARM.AI[0].ZONE[0].DO, 0xFFFFFFFFu);
    EXPECT_EQ(s.ALARM.AI[0].ZONE[0].RESET_OI, 0xFFFFFFFFu);
    EXPECT_EQ(s.CFG_AI[0].ZERO, 100.0);
    EXPECT_EQ(s.CFG_AI[0].SPAN, 0.0);
    EXPECT_EQ(s.CFG_AI[0].GAIN, 2.5);
    EXPECT_EQ(s.CFG_AI[0].PRE_UPPER, 1e10);
    EXPECT_EQ(s.ALARM.AI[0].ZONE[0].COLOR, 255u);
}

TEST(ConfigXmlReader, TextIsCutOnCharacterBoundariesAndRepeatsAppend) {
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "\xE3\x81\x82";  // 60 bytes of U+3042
    std::string text = Edited("<NAME>AI1</NAME>", "<NAME>x" + name + "</NAME>");
    text.replace(text.find("<UNIT>%</UNIT>"), 14, "<UNIT>ab</UNIT><UNIT>cd</UNIT>");
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.flags, 0u) << parsed.detail;
    EXPECT_EQ(std::strlen(parsed.settings->CFG_AI[0].NAME), 46u);  // "x" and 15 characters
    EXPECT_STREQ(parsed.settings->CFG_AI[0].UNIT, "abcd");
}

TEST(ConfigXmlReader, LimitsCharacterDataDeliveries) {
    const auto withUnit = [](int references) {
        std::string unit;
        for (int i = 0; i < references; ++i)
            unit += "&amp;\n";
        return Parse(Edited("<UNIT>%</UNIT>", "<UNIT>" + unit + "</UNIT>")).flags;
    };
    EXPECT_EQ(withUnit(100), 0u);
    EXPECT_EQ(withUnit(600), kConfigUnreadable);
}

TEST(ConfigXmlReader, ReadsLargeFilesInChunks) {
    const std::string padding = "<!--" + std::string(600 * 1024, 'x') + "-->";
    std::string text = Edited("<COM_PORT>1<", "<COM_PORT>7<");
    text.insert(text.find("<CFG_AI>"), padding);
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.flags, 0u);
    EXPECT_EQ(parsed.settings->CFG_COM.COM_PORT, 7);
}

TEST(ConfigXmlReader, DetailPathsAreCutTo127Bytes) {
    const std::string n(31, 'Q');
    std::string nested;
    for (int i = 0; i < 7; ++i)
        nested += "<" + n + ">";
    for (int i = 0; i < 7; ++i)
        nested += "</" + n + ">";
    Parsed parsed = Parse(Edited("</CFG_WEB>", nested + "</CFG_WEB>"));
    EXPECT_EQ(parsed.flags, kConfigUnknownElement);
    EXPECT_EQ(parsed.detail.size(), 127u);
    EXPECT_TRUE(parsed.detail.starts_with("<VTR1><CFG_WEB><QQQ"));
}

// Fills every field through the element tree with random values that the reader accepts.
class CRandomizer {
  public:
    explicit CRandomizer(uint32_t seed) : random_(seed) {}

    bool Enter(std::string_view) { return true; }
    void Leave() {}
    template <typename F>
    void Each(std::string_view, int count, F body) {
        for (int i = 0; i < count; ++i)
            body(i);
    }
    void U16(std::string_view, uint16_t& field, Range r) { field = static_cast<uint16_t>(Pick(r)); }
    void I16(std::string_view, int16_t& field, Range r) { field = static_cast<int16_t>(Pick(r)); }
    void U32(std::string_view, uint32_t& field, Range r) { field = static_cast<uint32_t>(Pick(r)); }
    void F64(std::string_view, double& field) {
        // Values with three decimals survive the text form exactly.
        field = static_cast<double>(Pick({-10'000'000'000'000, 10'000'000'000'000})) / 1000.0;
    }
    template <typename E>
    void Enum(std::string_view, E& field) {
        field = static_cast<E>(Pick({0, static_cast<int64_t>(EnumNames<E>().size()) - 1}));
    }
    template <size_t N>
    void Text(std::string_view, char (&field)[N]) {
        static const char* const kPieces[] = {"a",        "Z",
                                              "0",        " ",
                                              "<",        ">",
                                              "&",        "'",
                                              "\"",       "\t",
                                              "\r\n",     "\xE6\xB8\xA9",
                                              "\xC3\xA9", "\xF0\x9F\x98\x80"};
        std::string text;
        const int64_t pieces = Pick({0, static_cast<int64_t>(N)});
        for (int64_t i = 0; i < pieces; ++i)
            text += kPieces[Pick({0, std::size(kPieces) - 1})];
        SetText(field, text);
    }

  private:
    int64_t Pick(Range r) {
        return std::uniform_int_distribution<int64_t>(r.lower, r.upper)(random_);
    }

    std::mt19937_64 random_;
};

TEST(ConfigXmlReader, RandomRecordsReadBackUnchanged) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto settings = Defaults();
        CRandomizer randomizer(seed);
        VisitConfigTree(randomizer, *settings);
        // Keep the cross-field rules satisfied.
        SetText(settings->CFG_WEB.LOGIN, "user_" + std::to_string(seed));
        SetText(settings->CFG_WEB.PASSWORD, "Pw" + std::to_string(seed * 7919));
        settings->CFG_REC.MODE = DivisionMode::Samples;
        settings->CFG_LAN.COUNT = 2;
        for (auto& ai : settings->CFG_AI)
            ai.MODE = OnOff::Disable;
        ComputeCheckValues(*settings);

        const std::string text = WriteConfigXml(*settings);
        Parsed parsed = Parse(text);
        ASSERT_EQ(parsed.flags, 0u) << "seed " << seed << ": " << parsed.detail;
        ComputeCheckValues(*parsed.settings);
        EXPECT_EQ(WriteConfigXml(*parsed.settings), text) << "seed " << seed;
        EXPECT_EQ(std::memcmp(&parsed.settings->check, &settings->check, sizeof settings->check), 0)
            << "seed " << seed;
    }
}

}  // namespace
}  // namespace vantrel
