// The dialog rules in the schema answer, as a browser page reads them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/settings_schema_api.h"
#include "config/settings_enums.h"

namespace vantrel {
namespace {

using rapidjson::Value;

// Asks for the whole schema in a 1 MiB buffer with an empty first argument and a null last one;
// EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions returning
// void.
rapidjson::Document Schema() {
    std::string text(1 << 20, '\0');
    const int32_t length =
        SettingsSchemaJson("", text.data(), static_cast<int32_t>(text.size()), nullptr);
    EXPECT_GT(length, 0);
    // A failed call leaves empty text, which then also fails the parse check below.
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    rapidjson::Document schema;
    schema.Parse(text.c_str());
    EXPECT_FALSE(schema.HasParseError());
    return schema;
}

// Formats with the stream's default six significant digits, so 10000 prints as "10000" but 1e10 as
// "1e+10", which is the form the expected texts use.
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Joins array entries with "|", reading the named string member of each entry when `member` is
// given and each entry as a number otherwise; the values [4, 8, 16] give "4|8|16".
std::string Joined(const Value& list, const char* member = nullptr) {
    std::string text;
    for (const Value& entry : list.GetArray()) {
        text += text.empty() ? "" : "|";
        text += member ? entry[member].GetString() : Number(entry.GetDouble());
    }
    return text;
}

// "<slot> <kind> <label> <initial>", then what the kind adds, a message other than the label
// ("!X1") and the unit ("(× 100ms)"); English texts.
std::string Described(const Value& field) {
    const Value& initial = field["initial"];
    // Indexed by CH_TYPE: a constant is followed by a space and its value ("Const 0"), a channel
    // by its 1-based number with no space, so CH_TYPE 1 with CH_NO 0 reads "AI1".
    static constexpr const char* kSources[] = {"Const", "AI", "DI", "OI"};
    const int source = initial["CH_TYPE"].GetInt();
    std::string text = std::string(field["slot"].GetString()) + " " + field["kind"].GetString() +
                       " " + field["label"]["en"].GetString() + " " + kSources[source];
    text += source == 0 ? " " + Number(initial["CONST"].GetDouble())
                        : std::to_string(initial["CH_NO"].GetInt() + 1);
    if (field.HasMember("items")) {
        text += " [" + Joined(field["items"], "en") + " = " + Joined(field["values"]);
        if (field.HasMember("channelValue"))
            text += "; channel " + std::to_string(field["channelValue"].GetInt());
        text += "]";
    }
    if (field.HasMember("min"))
        text += " " + Number(field["min"].GetDouble()) + ".." + Number(field["max"].GetDouble());
    // The message is added only when it differs from the English label, as for the Anasum input
    // whose label is "Input" and whose message is "X1".
    if (std::string(field["message"]["en"].GetString()) != field["label"]["en"].GetString())
        text += std::string(" !") + field["message"]["en"].GetString();
    if (field.HasMember("unit"))
        text += std::string(" (") + field["unit"]["en"].GetString() + ")";
    return text;
}

TEST(SettingsSchema, FunctionPagesAreTheDialogsPages) {
    struct Case {
        OiType type;
        const char* formula;
        std::vector<std::string> fields;
        std::vector<std::string> rules;  // "<first>/<second>: <message>"
    };
    // Each case gives a page's English formula, its fields in the schema's order as `Described`
    // renders them, and its pairwise rules, empty where a page has none.
    const Case cases[] = {
        {OiType::Add,
         "K1·X1 + K2·X2 + K3·X3 + A0",
         {"K1 operand K1 Const 0", "X1 operand X1 AI1", "K2 operand K2 Const 0",
          "X2 operand X2 AI1", "K3 operand K3 Const 0", "X3 operand X3 AI1",
          "A0 operand A0 Const 0"},
         {}},
        {OiType::Movave,
         "Σ x(n) / N over the last N samples",
         {"K1 choice N Const 4 [4|8|16|32|64 = 4|8|16|32|64; channel 64] (× 100ms)",
          "X1 operand x AI1"},
         {}},
        {OiType::Anasum,
         "Σ x(n), analog accumulation",
         {"X1 aiOiOperand Input AI1 !X1", "K1 number Counter rate Const 10000 -1e+10..1e+10",
          "K2 choice Time unit Const 0 [Minute|Hour|Day = 0|1|2; channel 0]",
          "K3 number Low-end cutout(%) Const 0 0..120"},
         {}},
        {OiType::Sca,
         "K3 + (K4 − K3)·(X1 − K1)/(K2 − K1)",
         {"X1 operand X1 AI1", "K1 operand K1 Const 0", "K2 operand K2 Const 100",
          "K3 operand K3 Const 0", "K4 operand K4 Const 100"},
         {"K1/K2: K1 = K2", "K3/K4: K3 = K4"}},
        {OiType::Time,
         "Month/Day Hour:Minute:Second",
         {"K1 choice K1 Const 0 [Month|Day|Hour|Minute|Second|Day of week = 0|1|2|3|4|5]"},
         {}},
    };
    const rapidjson::Document schema = Schema();
    const Value& pages = schema["oiFunctions"];
    // There is one page per OiType name, and a page is found at the index equal to its enum value.
    ASSERT_EQ(pages.Size(), EnumNames<OiType>().size());
    for (const Case& c : cases) {
        const Value& page = pages[static_cast<rapidjson::SizeType>(c.type)];
        SCOPED_TRACE(c.formula);
        EXPECT_STREQ(page["formula"]["en"].GetString(), c.formula);
        std::vector<std::string> fields;
        for (const Value& field : page["fields"].GetArray())
            fields.push_back(Described(field));
        EXPECT_EQ(fields, c.fields);
        std::vector<std::string> rules;
        // Each rule names two field slots and a message, rendered as "K1/K2: K1 = K2".
        for (const Value& rule : page["rules"].GetArray()) {
            rules.push_back(std::string(rule["first"].GetString()) + "/" +
                            rule["second"].GetString() + ": " + rule["message"]["en"].GetString());
        }
        EXPECT_EQ(rules, c.rules);
    }
}

TEST(SettingsSchema, FunctionPagesCarryBothLanguagesAndLeaveOutWhatAPageLacks) {
    const rapidjson::Document schema = Schema();
    const Value& pages = schema["oiFunctions"];
    // The None page has no formula or note members at all, not empty ones, and no fields.
    const Value& none = pages[static_cast<rapidjson::SizeType>(OiType::None)];
    EXPECT_FALSE(none.HasMember("formula"));
    EXPECT_FALSE(none.HasMember("note"));
    EXPECT_TRUE(none["fields"].Empty());
    const Value& anasum = pages[static_cast<rapidjson::SizeType>(OiType::Anasum)]["fields"];
    // The Japanese label and item texts sit at the same positions as their English counterparts.
    EXPECT_STREQ(anasum[0]["label"]["ja"].GetString(), "入力");
    EXPECT_STREQ(anasum[2]["items"][0]["ja"].GetString(), "分");
    const Value& fValue = pages[static_cast<rapidjson::SizeType>(OiType::F)];
    EXPECT_STREQ(fValue["note"]["en"].GetString(), "X1: Input\nK1: Ref temp(deg.C)\nK2: Z value");
    EXPECT_STREQ(fValue["note"]["ja"].GetString(), "X1: 入力\nK1: 基準温度(℃)\nK2: Z値");
}

TEST(SettingsSchema, TrendIntervalsFollowTheStoringRate) {
    const rapidjson::Document schema = Schema();
    // The intervals are an object keyed by the storing-rate value written as a decimal string, one
    // member per RecordSpeed name, each holding the allowed interval values.
    const Value& intervals = schema["trendIntervals"];
    EXPECT_EQ(intervals.MemberCount(), EnumNames<RecordSpeed>().size());
    struct Case {
        const char* speed;
        const char* intervals;
    };
    // Rate "0" allows the intervals 2, 3 and 4, while rate "11" allows only 8 and 9.
    const Case cases[] = {{"0", "2|3|4"}, {"2", "4|5|6"}, {"6", "7|8"}, {"11", "8|9"}};
    for (const Case& c : cases)
        EXPECT_EQ(Joined(intervals[c.speed]), c.intervals) << c.speed;
}

}  // namespace
}  // namespace vantrel
