/*
 * Tests the XML form of the settings record in memory, with no files except the corpus reads.
 * WriteConfigXml renders a record, and LoadConfigXml parses text over a default record, returning
 * fault flags and a ConfigDetail of faults and ignored paths. Parse and Edited build each input
 * from the default file by replacing first occurrences, and a table pairs edited files with the
 * flags and detail text they must produce. Round-trip tests compare re-written text and check
 * values after reading back. CRandomizer, driven by VisitConfigTree, gives every field a random
 * value the reader accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "config/config_schema.h"
#include "config/config_xml_reader.h"
#include "config/config_xml_writer.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

// One parse outcome: flags hold the kConfig bits raised, and detail holds the listed faults and
// the first ignored path.
struct Parsed {
    uint32_t flags = 0;
    ConfigDetail detail;
    std::unique_ptr<RecorderSettings> settings;
};

// Parsing always starts from defaults, so any element missing from the text leaves that field at
// its default value.
Parsed Parse(const std::string& text) {
    Parsed parsed;
    parsed.settings = MakeDefaultSettings();
    parsed.flags = LoadConfigXml(*parsed.settings, text.data(), text.size(), parsed.detail);
    return parsed;
}

// The default record is rendered without the machine fixup, so it holds the values the edits
// search for, such as COMM Usb and a CFG_COM MACHINE of 0.
std::string DefaultText() {
    return WriteConfigXml(*MakeDefaultSettings());
}

struct Edit {
    std::string_view from;
    std::string to;
};

// The default file with the first occurrence of each `from` replaced, in order.
std::string Edited(std::initializer_list<Edit> edits) {
    std::string text = DefaultText();
    for (const auto& edit : edits) {
        // An anchor that is not found fails the test and is skipped, while later edits still
        // apply.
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

// The first-start file is written with the fixup applied, using CR LF line ends and two spaces per
// level. Only its opening, its last section and a set of fragments are pinned.
TEST(ConfigXmlWriter, FirstStartFileBeginsAsDocumented) {
    auto settings = MakeDefaultSettings();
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
    // Each fragment starts with CR LF, so it must begin a line at exactly the indentation shown.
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

// The five markup characters become named entities, and tab, LF and CR become hex references so
// that reading the file back cannot normalise them. Other control bytes are dropped, valid UTF-8
// passes through, and each byte of an invalid or disallowed sequence becomes one question mark:
// a\xFF\xE3\x81z gives three.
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
    auto original = MakeDefaultSettings();
    // Check values are filled before writing, and the parsed record computes its own, so the byte
    // comparison covers everything they include.
    ComputeCheckValues(*original);
    const std::string text = WriteConfigXml(*original);
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.flags, 0u) << parsed.detail.Lines();
    ComputeCheckValues(*parsed.settings);
    EXPECT_EQ(WriteConfigXml(*parsed.settings), text);
    EXPECT_EQ(std::memcmp(&parsed.settings->check, &original->check, sizeof original->check), 0);
}

// Doubles are written with three decimals, so 0.1234 reads back as 0.123.
TEST(ConfigXmlReader, DoublesKeepThreeDecimals) {
    auto settings = MakeDefaultSettings();
    settings->CFG_AI[2].ZERO = 0.1234;
    settings->CFG_PEN[4].LOWER = -2.0005;
    Parsed parsed = Parse(WriteConfigXml(*settings));
    EXPECT_EQ(parsed.flags, 0u);
    EXPECT_EQ(parsed.settings->CFG_AI[2].ZERO, 0.123);
    EXPECT_EQ(parsed.settings->CFG_PEN[4].LOWER, -2.001);  // the double lies below -2.0005
}

TEST(ConfigXmlReader, EscapedTextReadsBackUnchanged) {
    auto settings = MakeDefaultSettings();
    SetText(settings->CFG_AI[0].NAME, "a<b&c'd");
    // CR LF, tab, quotes and multi-byte text in one field must all survive the write and read
    // unchanged.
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
    const char* detail;  // a part of the faults, or else of the ignored element
};

// The cases expect these outcomes: hex 0x14 is accepted for COM_PORT, and abc raises no flag for
// ZERO. A rule joining two fields makes the file kConfigUnreadable. The LAN count rule applies
// only with COMM Lan. Element names of 31 bytes and nesting of 9 levels are ignored as unknown,
// while 32 bytes or 10 levels make the file unreadable.
std::vector<FileCase> FileCases() {
    const std::string longName(31, 'N');
    return {
        {"wrong root", Edited({{"<VTR1>", "<root>"}, {"</VTR1>", "</root>"}}), kConfigUnreadable,
         "XML Parse: line 4: the root element is <root>, not <VTR1>"},
        {"com port 21", Edited("<COM_PORT>1<", "<COM_PORT>21<"), kConfigValueRefused,
         "<VTR1><CFG_COM><COM_PORT>"},
        {"com port 0x14", Edited("<COM_PORT>1<", "<COM_PORT>0x14<"), 0, ""},
        {"zero abc", Edited("<ZERO>0.000<", "<ZERO>abc<"), 0, ""},
        {"comm lower case", Edited("<COMM>Usb<", "<COMM>usb<"), kConfigValueRefused,
         "<VTR1><CFG_TYPE><COMM>"},
        {"extra in web", Edited("</CFG_WEB>", "  <EXTRA>1</EXTRA>\r\n  </CFG_WEB>"),
         kConfigUnknownElement, "<VTR1><CFG_WEB><EXTRA>"},
        {"cut in the middle", DefaultText().substr(0, DefaultText().size() / 2), kConfigUnreadable,
         ": unclosed token"},
        {"cut in the declaration", DefaultText().substr(0, 10), kConfigUnreadable,
         "XML Parse: line 1, column 1: unclosed token"},
        {"blank file", "  \r\n", kConfigUnreadable,
         "XML Parse: line 2, column 1: no element found"},
        {"junk after root", DefaultText() + "<VTR1></VTR1>", kConfigUnreadable,
         ": junk after document element"},
        {"lan count 3", Edited({{"<COMM>Usb<", "<COMM>Lan<"}, {"<COUNT>1<", "<COUNT>3<"}}),
         kConfigUnreadable, "Parameter error: "},
        {"usb count 3", Edited("<COUNT>1<", "<COUNT>3<"), 0, ""},
        {"time 1s 10m",
         Edited({{"<SPEED>100ms<", "<SPEED>1s<"}, {"<MODE>Samples<", "<MODE>Time<"}}),
         kConfigUnreadable, "Parameter error: "},
        {"login space", Edited("<LOGIN>admin<", "<LOGIN>ad min<"), kConfigUnreadable,
         "Parameter error: "},
        {"login hyphen", Edited("<LOGIN>admin<", "<LOGIN>ad-min<"), kConfigUnreadable,
         "Parameter error: "},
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
         kConfigUnreadable, ": an element name of 32 bytes or more"},
        {"nine levels",
         Edited("</CFG_WEB>", "<a><b><c><d><e><f><g></g></f></e></d></c></b></a></CFG_WEB>"),
         kConfigUnknownElement, ""},
        {"ten levels",
         Edited("</CFG_WEB>", "<a><b><c><d><e><f><g><h></h></g></f></e></d></c></b></a></CFG_WEB>"),
         kConfigUnreadable, ": elements nested deeper than 9 levels"},
    };
}

// The fault list is empty exactly when no kConfigInvalid bit is set. A case with flags but no
// detail text skips the text check, and for clean files the empty detail always matches.
TEST(ConfigXmlReader, TableOfFiles) {
    for (const auto& c : FileCases()) {
        Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.flags, c.flags) << c.name;
        EXPECT_EQ(parsed.detail.faults.empty(), (c.flags & kConfigInvalid) == 0) << c.name;
        if (std::string_view(c.detail).empty() && c.flags != 0)
            continue;
        const std::string shown =
            parsed.detail.faults.empty() ? parsed.detail.ignored : parsed.detail.Lines(false);
        EXPECT_NE(shown.find(c.detail), std::string::npos) << c.name << ": " << shown;
    }
}

// Reads a corpus file whole in binary. A missing file fails the test and yields empty text.
std::string CorpusFile(const std::string& name) {
    std::ifstream in(std::string(CONFIG_CORPUS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hand-edited and hostile files of the fuzz corpus with what a person is told about them.
TEST(ConfigXmlReader, HostileFilesSayWhy) {
    struct Case {
        const char* file;
        const char* lines;  // every fault, one a line, with its line in the file
    };
    const Case cases[] = {
        {"entity_external.xml",
         "XML Parse: line 2, column 54: entity declarations are not accepted"},
        {"entity_nested_internal.xml",
         "XML Parse: line 2, column 14: entity declarations are not accepted"},
        {"entity_parameter.xml",
         "XML Parse: line 1, column 57: entity declarations are not accepted"},
        {"entity_undeclared.xml",
         "XML Parse: line 2, column 26: a reference to an undeclared entity"},
        {"wrong_root.xml", "XML Parse: line 1: the root element is <root>, not <VTR1>"},
        {"several_value_faults.xml",
         "line 2: <VTR1><CFG_TYPE><COMM>: \"usb\" refused (accepted: Demo, Usb, Lan)\n"
         "line 4: <VTR1><CFG_COM><COM_PORT>: \"21\" refused (accepted: 1..20)\n"
         "line 7: <VTR1><CFG_AI><AI3><PLACE>: \"7\" refused (accepted: 0..3)\n"
         "line 8: <VTR1><CFG_AI><AI3><SCALE><SPAN>: \"1e11\" refused (accepted: a number in "
         "-1e10..1e10)\n"
         "line 10: <VTR1><CFG_REC><NORMAL><SAMPLES>: \"999\" refused (accepted: 1000..50000)"},
        {"values_then_syntax_error.xml",
         "line 2: <VTR1><CFG_COM><COM_PORT>: \"0\" refused (accepted: 1..20)\n"
         "line 3: <VTR1><CFG_WEB><PORT>: \"70000\" refused (accepted: 0..65535)\n"
         "line 4: <VTR1><CFG_PEN><PEN2><COLOR>: \"0x1000000\" refused (accepted: "
         "0..16777215)\n"
         "XML Parse: line 5, column 3: mismatched tag"},
        {"value_with_control_bytes.xml",
         "line 2: <VTR1><CFG_AI><AI0><TYPE>: \"Per?cent? and a text longer than the for...\" "
         "refused (accepted: Percent, Int)"},
        {"parameter_faults.xml",
         "Parameter error: <VTR1><CFG_WEB><LOGIN>: \"ad min\" refused (accepted: ASCII letters, "
         "digits and _)\n"
         "Parameter error: <VTR1><CFG_WEB><PASSWORD>: \"pass-word\" refused (accepted: ASCII "
         "letters, digits and _)\n"
         "Parameter error: <VTR1><CFG_LAN><COUNT>: \"3\" refused (accepted: 1, 2, 4 with <COMM> "
         "Lan)"},
        {"parameter_error.xml",
         "Parameter error: <VTR1><CFG_WEB><LOGIN>: \"a-bc\" refused (accepted: ASCII letters, "
         "digits and _)\n"
         "Parameter error: <VTR1><CFG_REC><NORMAL><TRANS>: \"10m\" refused (accepted: 1h, 6h, "
         "12h with <SPEED> 1s and <NORMAL><MODE> Time)"},
    };
    // Each hostile file must raise an invalid flag and produce exactly the listed lines.
    for (const Case& c : cases) {
        const Parsed parsed = Parse(CorpusFile(c.file));
        EXPECT_NE(parsed.flags & kConfigInvalid, 0u) << c.file;
        EXPECT_EQ(parsed.detail.Lines(), c.lines) << c.file;
        // The values checked here are default values, so a file that set any of them through an
        // entity would fail.
        if (std::string_view(c.file).starts_with("entity_")) {
            // The parse stopped before an entity could fill a value.
            EXPECT_STREQ(parsed.settings->CFG_WEB.LOGIN, "admin") << c.file;
            EXPECT_STREQ(parsed.settings->CFG_WEB.PASSWORD, "tulvo") << c.file;
            EXPECT_STREQ(parsed.settings->CFG_AI[0].NAME, "AI1") << c.file;
        }
    }
}

// A document type with only an element declaration is accepted. Refusal is tied to entity
// declarations, not to the DOCTYPE itself.
TEST(ConfigXmlReader, DocumentTypeWithoutEntitiesIsAccepted) {
    const Parsed parsed = Parse("<!DOCTYPE VTR1 [<!ELEMENT VTR1 ANY>]><VTR1/>");
    EXPECT_EQ(parsed.flags, 0u) << parsed.detail.Lines();
}

// 1005 faults are made. Only kMaxListedFaults are listed and the rest are counted, while Summary
// shows the first fault and the other 1004 as a count.
TEST(ConfigXmlReader, ListsFaultsUpToALimitAndCountsTheRest) {
    std::string ports;
    for (size_t i = 0; i < kMaxListedFaults + 5; ++i)
        ports += "<COM_PORT>99</COM_PORT>";
    const Parsed parsed = Parse("<VTR1><CFG_COM>" + ports + "</CFG_COM></VTR1>");
    EXPECT_EQ(parsed.flags, kConfigValueRefused);
    EXPECT_EQ(parsed.detail.faults.size(), kMaxListedFaults);
    EXPECT_TRUE(parsed.detail.Lines().ends_with("(accepted: 1..20)\n5 more faults"));
    EXPECT_EQ(parsed.detail.Summary(),
              "line 1: <VTR1><CFG_COM><COM_PORT>: \"99\" refused (accepted: 1..20); 1004 more "
              "faults");
}

TEST(ConfigXmlReader, ConvertsValuesByTheirRules) {
    std::string text = Edited("<COM_PORT>1<", "<COM_PORT>0x14<");
    const auto replace = [&](std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
    };
    // The closing CFG_COM tag in the anchor selects the MACHINE of CFG_COM and not a LAN target's
    // MACHINE.
    replace("<MACHINE>0</MACHINE>\r\n  </CFG_COM>", "<MACHINE>2</MACHINE>\r\n  </CFG_COM>");
    // The stored port keeps the low 16 bits, so 0x10001 gives 1. By the same rule, the table's
    // 65536 gives 0, which is refused.
    replace("<PORT>502<", "<PORT>0x10001<");  // 16-bit fields keep their low bits
    replace("<DO>0<", "<DO>0xFFFFFFFF<");
    // -1 wraps to 0xFFFFFFFF in the unsigned 32-bit field.
    replace("<RESET_OI>0<", "<RESET_OI>-1<");
    replace("<ZERO>0.000<", "<ZERO>0x4059000000000000<");  // IEEE pattern of 100.0
    replace("<SPAN>100.000<", "<SPAN>inf<");               // refused by the converter: 0.0
    // A leading space and plus sign are accepted, and 1e10 on the next edit sits exactly on the
    // accepted bound.
    replace("<GAIN>0.100<", "<GAIN> +2.5<");
    replace("<PRE_UPPER>10.000<", "<PRE_UPPER>1e10<");
    // The index of the element name may also be hex. No unknown flag is raised, so AI0x0F lands on
    // AI15.
    replace("<AI15>", "<AI0x0F>");
    replace("</AI15>", "</AI0x0F>");
    replace("<COLOR>255<", "<COLOR>0x0000ff<");  // AI1 zone 1
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.flags, 0u) << parsed.detail.Lines();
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

// x plus 60 bytes of three-byte characters is cut to 46 bytes, x and 15 whole characters, so no
// partial character is kept. A repeated UNIT appends its text to the earlier one.
TEST(ConfigXmlReader, TextIsCutOnCharacterBoundariesAndRepeatsAppend) {
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "\xE3\x81\x82";  // 60 bytes of U+3042
    std::string text = Edited("<NAME>AI1</NAME>", "<NAME>x" + name + "</NAME>");
    text.replace(text.find("<UNIT>%</UNIT>"), 14, "<UNIT>ab</UNIT><UNIT>cd</UNIT>");
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.flags, 0u) << parsed.detail.Lines();
    EXPECT_EQ(std::strlen(parsed.settings->CFG_AI[0].NAME), 46u);  // "x" and 15 characters
    EXPECT_STREQ(parsed.settings->CFG_AI[0].UNIT, "abcd");
}

// 100 references parse cleanly, but 600 exceed the reader's limit on character-data deliveries and
// make the file unreadable.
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

// A comment of 600 KiB before CFG_AI forces several read chunks, and COM_PORT must still read 7.
TEST(ConfigXmlReader, ReadsLargeFilesInChunks) {
    const std::string padding = "<!--" + std::string(600 * 1024, 'x') + "-->";
    std::string text = Edited("<COM_PORT>1<", "<COM_PORT>7<");
    text.insert(text.find("<CFG_AI>"), padding);
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.flags, 0u);
    EXPECT_EQ(parsed.settings->CFG_COM.COM_PORT, 7);
}

// Seven nested 31-byte names make a path of 15 + 7 × 33 = 246 bytes, which is cut to 127.
TEST(ConfigXmlReader, DetailPathsAreCutTo127Bytes) {
    const std::string n(31, 'Q');
    std::string nested;
    for (int i = 0; i < 7; ++i)
        nested += "<" + n + ">";
    for (int i = 0; i < 7; ++i)
        nested += "</" + n + ">";
    Parsed parsed = Parse(Edited("</CFG_WEB>", nested + "</CFG_WEB>"));
    EXPECT_EQ(parsed.flags, kConfigUnknownElement);
    EXPECT_EQ(parsed.detail.ignored.size(), 127u);
    EXPECT_TRUE(parsed.detail.ignored.starts_with("<VTR1><CFG_WEB><QQQ"));
}

// Fills every field through the element tree with random values that the reader accepts.
class CRandomizer {
  public:
    explicit CRandomizer(uint32_t seed) : random_(seed) {}

    // Enter always returns true, so every subtree is visited.
    bool Enter(std::string_view, CheckFeed = {}) { return true; }
    void Leave() {}
    template <typename F>
    void Each(std::string_view, int count, F body) {
        for (int i = 0; i < count; ++i)
            body(i);
    }
    // Each numeric field gets a value drawn from its own accepted Range.
    void U16(std::string_view, uint16_t& field, Range r, CheckImage = {}) {
        field = static_cast<uint16_t>(Pick(r));
    }
    void I16(std::string_view, int16_t& field, Range r) { field = static_cast<int16_t>(Pick(r)); }
    void U32(std::string_view, uint32_t& field, Range r) { field = static_cast<uint32_t>(Pick(r)); }
    void F64(std::string_view, double& field) {
        // Values with three decimals survive the text form exactly.
        field = static_cast<double>(Pick({-10'000'000'000'000, 10'000'000'000'000})) / 1000.0;
    }
    template <typename E>
    void Enum(std::string_view, E& field) {
        // The value is an index into EnumNames of the type, so every drawn value has a name.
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
        // Up to N pieces of up to 4 bytes each can exceed the field, so SetText cuts them.
        const int64_t pieces = Pick({0, static_cast<int64_t>(N)});
        for (int64_t i = 0; i < pieces; ++i)
            text += kPieces[Pick({0, std::size(kPieces) - 1})];
        SetText(field, text);
    }

  private:
    int64_t Pick(Range r) {
        // The bounds of uniform_int_distribution are inclusive, so both ends of a Range can be
        // drawn.
        return std::uniform_int_distribution<int64_t>(r.lower, r.upper)(random_);
    }

    // A fixed seed makes each seed repeat the same record, so a failure names a reproducible seed.
    std::mt19937_64 random_;
};

TEST(ConfigXmlReader, RandomRecordsReadBackUnchanged) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto settings = MakeDefaultSettings();
        CRandomizer randomizer(seed);
        VisitConfigTree(randomizer, *settings);
        // Keep the cross-field rules satisfied.
        SetText(settings->CFG_WEB.LOGIN, "user_" + std::to_string(seed));
        // The login and password use only ASCII letters, digits and underscore, as the login and
        // password rules require.
        SetText(settings->CFG_WEB.PASSWORD, "Pw" + std::to_string(seed * 7919));
        // Samples mode keeps the TRANS rule, which applies in Time mode, out of play.
        settings->CFG_REC.MODE = DivisionMode::Samples;
        // 2 is one of the counts 1, 2 and 4 accepted with Lan, whatever COMM was drawn.
        settings->CFG_LAN.COUNT = 2;
        for (auto& ai : settings->CFG_AI)
            ai.MODE = OnOff::Disable;
        ComputeCheckValues(*settings);

        const std::string text = WriteConfigXml(*settings);
        Parsed parsed = Parse(text);
        ASSERT_EQ(parsed.flags, 0u) << "seed " << seed << ": " << parsed.detail.Lines();
        ComputeCheckValues(*parsed.settings);
        // Equal re-written text shows that every random value read back exactly, including escaped
        // text and three-decimal doubles.
        EXPECT_EQ(WriteConfigXml(*parsed.settings), text) << "seed " << seed;
        EXPECT_EQ(std::memcmp(&parsed.settings->check, &settings->check, sizeof settings->check), 0)
            << "seed " << seed;
    }
}

}  // namespace
}  // namespace vantrel
