/*
 * Checks the operand pages that CreateOiFunctionPage builds for each OI function type. Each test
 * creates a page, loads stored OiSettings or nothing, drives the child controls it finds by slot
 * name, and then checks the message Validate reports and the operands Save writes. Untouched fills
 * every slot of the X, K and A banks with a marker operand, so ExpectSaved can show that a page
 * wrote its own slots and left every other slot alone. LanguageScope switches the language for
 * pages created inside a block.
 */
#include "shell/dialogs/oi_function_pages.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "shell/controls/language.h"
#include "shell/dialogs/oi_param.h"

namespace vantrel {
namespace {

using PagePtr = std::unique_ptr<CSubDialogChild>;

// Takes ownership of the page CreateOiFunctionPage returns; the page is created without a parent.
PagePtr Page(OiType type) {
    return PagePtr(CreateOiFunctionPage(type, nullptr));
}

// "X1", "K3", "A0" name a slot of the operand banks.
OiOperand& Slot(OiSettings& settings, const std::string& name) {
    // Only the letter and the one digit after it are read, so "X1" gives bank X and index 1. Any
    // letter other than X or K selects the A bank.
    const int index = name[1] - '0';
    switch (name[0]) {
        case 'X':
            return settings.PARAM_X[index];
        case 'K':
            return settings.PARAM_K[index];
        default:
            return settings.PARAM_A[index];
    }
}

// Every slot holds an operand no page offers as a default, so untouched slots show.
constexpr OiOperand kUntouched{OperandSource::Di, 1, 777.0};

// Value-initialises the settings and then overwrites all three banks, every index below
// kOperandCount, with kUntouched.
OiSettings Untouched() {
    OiSettings settings{};
    for (int i = 0; i < kOperandCount; ++i) {
        settings.PARAM_X[i] = kUntouched;
        settings.PARAM_K[i] = kUntouched;
        settings.PARAM_A[i] = kUntouched;
    }
    return settings;
}

template <typename Control>
Control* Find(const QWidget& page, const char* slot) {
    // Controls carry their slot name as their object name. On a miss, the failure names the slot
    // and nullptr is returned.
    auto* control = page.findChild<Control*>(QString::fromLatin1(slot));
    EXPECT_NE(control, nullptr) << slot;
    return control;
}

// Clears the field and then sends real key clicks, so the text passes through the field's own
// input handling as typing would. An empty keys string leaves the field empty.
void Type(QLineEdit* field, const char* keys) {
    field->clear();
    QTest::keyClicks(field, QString::fromUtf8(keys));
}

// The message names the control that failed, such as "X1" or a label text. It is an empty QString
// when the page is valid.
QString Message(const CSubDialogChild& page) {
    return page.Validate().message;
}

// Sets the language for the pages created in its scope.
class LanguageScope {
  public:
    explicit LanguageScope(const char* code) { SetLanguage(QString::fromLatin1(code)); }
    // Always switches back to Japanese, not to whatever language was set before the scope.
    ~LanguageScope() { SetLanguage(QStringLiteral("ja")); }
};

// One slot name and the operand a test requires in it.
struct Expected {
    const char* slot;
    OiOperand operand;
};

// A constant operand: source Const, channel 0, the given value.
constexpr OiOperand Const(double value) {
    return {OperandSource::Const, 0, value};
}
// AI with CH_NO 0, which the page shows as channel "1". Stored channel numbers are shown one
// higher, as in 15 shown as "16".
constexpr OiOperand kAi1{OperandSource::Ai, 0, 0};

// For a constant only the value is compared, using EXPECT_DOUBLE_EQ. For a channel only the
// channel number is compared. The other field is not checked.
void ExpectOperand(const OiOperand& actual, const OiOperand& expected, const std::string& where) {
    EXPECT_EQ(actual.CH_TYPE, expected.CH_TYPE) << where;
    if (expected.CH_TYPE == OperandSource::Const) {
        EXPECT_DOUBLE_EQ(actual.CONST, expected.CONST) << where;
    } else {
        EXPECT_EQ(actual.CH_NO, expected.CH_NO) << where;
    }
}

// Checks the slots a page saved and that every other slot kept its operand.
void ExpectSaved(const OiSettings& saved, const std::vector<Expected>& expected,
                 const std::string& where) {
    // Slot takes a non-const reference, so the checks run on a copy.
    OiSettings copy = saved;
    for (const char bank : {'X', 'K', 'A'}) {
        for (int i = 0; i < kOperandCount; ++i) {
            // Builds each slot name from the bank letter and the index, for example 'K' and 2 give
            // "K2".
            const std::string name = std::string(1, bank) + std::to_string(i);
            const OiOperand& actual = Slot(copy, name);
            const Expected* wanted = nullptr;
            // The loop has no break, so when a slot is listed twice the last entry wins.
            for (const Expected& e : expected)
                wanted = name == e.slot ? &e : wanted;
            // A listed slot must hold its expected operand. Every other slot must still hold
            // kUntouched in all three fields, including the exact 777.0.
            if (wanted) {
                ExpectOperand(actual, wanted->operand, where + " " + name);
            } else {
                EXPECT_EQ(actual.CH_TYPE, kUntouched.CH_TYPE) << where << " " << name;
                EXPECT_EQ(actual.CH_NO, kUntouched.CH_NO) << where << " " << name;
                EXPECT_EQ(actual.CONST, kUntouched.CONST) << where << " " << name;
            }
        }
    }
}

// Every function's default operands must pass Validate and be saved into exactly the listed slots.
// None saves nothing, and Mul and Div share the same seven-slot layout.
TEST(OiFunctionPages, DefaultsAreValidAndSavedIntoTheFunctionsSlotsOnly) {
    const std::vector<Expected> product = {{"K1", Const(1)}, {"X1", kAi1},     {"A1", Const(0)},
                                           {"K2", Const(1)}, {"X2", Const(1)}, {"A2", Const(0)},
                                           {"A0", Const(0)}};
    const std::vector<Expected> single = {{"X1", kAi1}};
    const struct {
        OiType type;
        std::vector<Expected> slots;
    } cases[] = {
        {OiType::None, {}},
        {OiType::Add,
         {{"K1", Const(0)},
          {"X1", kAi1},
          {"K2", Const(0)},
          {"X2", kAi1},
          {"K3", Const(0)},
          {"X3", kAi1},
          {"A0", Const(0)}}},
        {OiType::Mul, product},
        {OiType::Div, product},
        {OiType::Sqrt, {{"K1", Const(1)}, {"X1", kAi1}}},
        {OiType::Movave, {{"K1", Const(4)}, {"X1", kAi1}}},
        {OiType::Delay, {{"X1", kAi1}, {"K1", Const(1)}, {"K2", Const(1.0)}}},
        {OiType::Exp, single},
        {OiType::Log, single},
        {OiType::Ln, single},
        {OiType::Max, single},
        {OiType::Min, single},
        {OiType::Anasum, {{"X1", kAi1}, {"K1", Const(10000)}, {"K2", Const(0)}, {"K3", Const(0)}}},
        {OiType::Pow, {{"K1", Const(1)}, {"X1", kAi1}}},
        {OiType::F, {{"X1", kAi1}, {"K1", Const(121.1)}, {"K2", Const(10)}}},
        {OiType::Alog, single},
        {OiType::Sca,
         {{"X1", kAi1},
          {"K1", Const(0)},
          {"K2", Const(100)},
          {"K3", Const(0)},
          {"K4", Const(100)}}},
        {OiType::Time, {{"K1", Const(0)}}},
    };
    for (const auto& c : cases) {
        // The enum's name labels every failure of the case.
        const std::string where(EnumNameTable<OiType>::names[static_cast<size_t>(c.type)]);
        PagePtr page = Page(c.type);
        // Loading nullptr fills the page with its defaults.
        page->Load(nullptr);
        // A valid page's Validate result converts to false.
        EXPECT_FALSE(page->Validate()) << where;
        OiSettings saved = Untouched();
        page->Save(saved);
        ExpectSaved(saved, c.slots, where);
    }
}

TEST(OiFunctionPages, StoredOperandsShowAndReturnButSwitchingBackShowsTheDefaults) {
    OiSettings stored = Untouched();
    // The stored operands differ from every default: a channel on OI 15, DI 1 and AI 7, and
    // constants such as 2.5 and 1e10.
    Slot(stored, "K1") = Const(2.5);
    Slot(stored, "X1") = {OperandSource::Oi, 15, 0};
    Slot(stored, "K2") = Const(-3);
    Slot(stored, "X2") = {OperandSource::Di, 1, 0};
    Slot(stored, "K3") = Const(0.125);
    Slot(stored, "X3") = {OperandSource::Ai, 7, 0};
    Slot(stored, "A0") = Const(1e10);
    const std::vector<Expected> storedSlots = {
        {"K1", Slot(stored, "K1")}, {"X1", Slot(stored, "X1")}, {"K2", Slot(stored, "K2")},
        {"X2", Slot(stored, "X2")}, {"K3", Slot(stored, "K3")}, {"X3", Slot(stored, "X3")},
        {"A0", Slot(stored, "A0")}};

    PagePtr page = Page(OiType::Add);
    page->Load(&stored);
    const auto* x1 = Find<COiParam>(*page, "X1");
    // OI channel 15 is shown as "16" and DI channel 1 as "2". The constant 2.5 is shown with three
    // decimals, as "2.500".
    EXPECT_EQ(x1->Source()->currentText(), QStringLiteral("OI"));
    EXPECT_EQ(x1->Channel()->currentText(), QStringLiteral("16"));
    const auto* x2 = Find<COiParam>(*page, "X2");
    EXPECT_EQ(x2->Source()->currentText(), QStringLiteral("DI"));
    EXPECT_EQ(x2->Channel()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(Find<COiParam>(*page, "K1")->Constant()->text(), QStringLiteral("2.500"));
    OiSettings saved = Untouched();
    page->Save(saved);
    // Saving without any edit writes back the stored operands unchanged, including 1e10 in A0.
    ExpectSaved(saved, storedSlots, "stored");

    // The host swaps pages on a function change and loads the new page without operands.
    page = Page(OiType::Sqrt);
    page->Load(nullptr);
    page = Page(OiType::Add);
    page->Load(nullptr);
    EXPECT_EQ(Find<COiParam>(*page, "X1")->Source()->currentText(), QStringLiteral("AI"));
    EXPECT_EQ(Find<COiParam>(*page, "X1")->Channel()->currentText(), QStringLiteral("1"));
    // The default constant is shown as "0.000".
    EXPECT_EQ(Find<COiParam>(*page, "K1")->Constant()->text(), QStringLiteral("0.000"));

    // A page loaded with operands and then without them shows the defaults as well.
    page->Load(&stored);
    page->Load(nullptr);
    saved = Untouched();
    page->Save(saved);
    ExpectOperand(Slot(saved, "X1"), kAi1, "reloaded X1");
    ExpectOperand(Slot(saved, "K1"), Const(0), "reloaded K1");
    ExpectOperand(Slot(saved, "X2"), kAi1, "reloaded X2");
}

// Each source enables either the constant field or the channel list, never both. DI has 2
// channels; Const, AI and OI have 16.
TEST(OiFunctionPages, SourceEnablesEitherTheConstantOrTheChannelList) {
    PagePtr page = Page(OiType::Mul);
    auto* x1 = Find<COiParam>(*page, "X1");
    // Index 11 is channel "12".
    x1->Channel()->setCurrentIndex(11);
    const struct {
        const char* source;
        bool constant;
        int channels;
    } cases[] = {{"Const", true, 16}, {"AI", false, 16}, {"DI", false, 2}, {"OI", false, 16}};
    for (const auto& c : cases) {
        x1->Source()->setCurrentText(QString::fromLatin1(c.source));
        ASSERT_EQ(x1->Source()->currentText(), QString::fromLatin1(c.source));
        EXPECT_EQ(x1->Constant()->isEnabled(), c.constant) << c.source;
        EXPECT_EQ(x1->Channel()->isEnabled(), !c.constant) << c.source;
        EXPECT_EQ(x1->Channel()->count(), c.channels) << c.source;
    }
    // DI offered "1".."2" only, so the channel 12 chosen before could not stay.
    EXPECT_EQ(x1->Channel()->currentText(), QStringLiteral("1"));

    // An invalid constant counts only while "Const" is chosen.
    x1->Source()->setCurrentText(QStringLiteral("Const"));
    // An empty constant while Const is chosen is reported under the slot name "X1".
    Type(x1->Constant(), "");
    EXPECT_EQ(Message(*page), QStringLiteral("X1"));
    // Once AI is chosen, the same empty constant no longer makes the page invalid.
    x1->Source()->setCurrentText(QStringLiteral("AI"));
    EXPECT_FALSE(page->Validate());
    // Channel "9" is saved as CH_NO 8.
    x1->Channel()->setCurrentText(QStringLiteral("9"));
    OiSettings saved = Untouched();
    page->Save(saved);
    ExpectOperand(Slot(saved, "X1"), {OperandSource::Ai, 8, 0}, "X1");
}

// A stored constant that is NaN or outside the field's range is reported as "K1", and Save leaves
// it unchanged.
TEST(OiFunctionPages, StoredConstantTheFieldCannotShowIsReportedAndKept) {
    // The values are NaN, one above the range and one below it.
    for (const double odd : {std::nan(""), 5e12, -2e10}) {
        OiSettings stored = Untouched();
        Slot(stored, "K1") = Const(odd);
        Slot(stored, "X1") = kAi1;
        PagePtr page = Page(OiType::Pow);
        page->Load(&stored);
        EXPECT_EQ(Message(*page), QStringLiteral("K1")) << odd;
        // Saving into a copy of the stored settings shows whether the page rewrote K1.
        OiSettings saved = stored;
        page->Save(saved);
        // Compares the bit patterns, because NaN never equals itself and a changed NaN must also
        // fail.
        EXPECT_EQ(std::bit_cast<uint64_t>(Slot(saved, "K1").CONST), std::bit_cast<uint64_t>(odd))
            << odd;
    }
}

// Movave's K1 is a list of 5 window lengths ending in "64". An empty input is reported as "x", not
// as "X1".
TEST(OiFunctionPages, MovaveOffersWindowLengthsAndReportsItsInputAsX) {
    PagePtr page = Page(OiType::Movave);
    auto* n = Find<COiConstChoice>(*page, "K1");
    ASSERT_EQ(n->List()->count(), 5);
    EXPECT_EQ(n->List()->itemText(4), QStringLiteral("64"));
    OiSettings stored = Untouched();
    Slot(stored, "K1") = Const(32);
    // X1 is stored as a constant, so its constant field is the one that is edited.
    Slot(stored, "X1") = Const(7);
    page->Load(&stored);
    EXPECT_EQ(n->List()->currentText(), QStringLiteral("32"));
    n->List()->setCurrentText(QStringLiteral("16"));
    auto* x = Find<COiParam>(*page, "X1");
    Type(x->Constant(), "");
    EXPECT_EQ(Message(*page), QStringLiteral("x"));
    // Typing "-1.5" makes the page valid, and Save writes only K1 and X1.
    Type(x->Constant(), "-1.5");
    EXPECT_FALSE(page->Validate());
    OiSettings saved = Untouched();
    page->Save(saved);
    ExpectSaved(saved, {{"K1", Const(16)}, {"X1", Const(-1.5)}}, "Movave");

    // A length the list does not offer shows its first item; a channel in the slot means the
    // full window, which is what the page then shows and saves.
    Slot(stored, "K1") = Const(10);
    page->Load(&stored);
    EXPECT_EQ(n->List()->currentText(), QStringLiteral("4"));
    // The AI source wins over the constant 16, and "64" is shown.
    Slot(stored, "K1") = {OperandSource::Ai, 3, 16};
    page->Load(&stored);
    EXPECT_EQ(n->List()->currentText(), QStringLiteral("64"));
}

// The lag T accepts whole numbers from 0 to 100. Out-of-range or empty input is reported as "T",
// and a valid lag gives an empty message.
TEST(OiFunctionPages, DelayLagAcceptsZeroToOneHundredSeconds) {
    PagePtr page = Page(OiType::Delay);
    auto* t = Find<COiConstInteger>(*page, "K1");
    const struct {
        const char* typed;
        bool valid;
    } cases[] = {{"0", true}, {"100", true}, {"101", false}, {"", false}, {"37", true}};
    for (const auto& c : cases) {
        Type(t->Number(), c.typed);
        EXPECT_EQ(Message(*page), c.valid ? QString() : QStringLiteral("T")) << c.typed;
    }
    Type(Find<COiConstFloat>(*page, "K2")->Number(), "2.5");
    OiSettings saved = Untouched();
    page->Save(saved);
    ExpectSaved(saved, {{"X1", kAi1}, {"K1", Const(37)}, {"K2", Const(2.5)}}, "Delay");

    // A stored lag outside the range is reported rather than replaced.
    OiSettings stored = saved;
    // A stored lag of 250 is reported after loading, and the field is not clamped to the range.
    Slot(stored, "K1") = Const(250);
    page->Load(&stored);
    EXPECT_EQ(Message(*page), QStringLiteral("T"));
    // After an empty K2, a valid lag of 5 moves the report to K2's label, "K".
    Type(Find<COiConstFloat>(*page, "K2")->Number(), "");
    Type(t->Number(), "5");
    EXPECT_EQ(Message(*page), QStringLiteral("K"));
}

// Sca reports "K1 = K2" or "K3 = K4" when both ends of its input or its output range are equal.
TEST(OiFunctionPages, ScaRefusesEqualInputAndOutputEnds) {
    PagePtr page = Page(OiType::Sca);
    auto* k1 = Find<COiParam>(*page, "K1");
    auto* k2 = Find<COiParam>(*page, "K2");
    auto* k3 = Find<COiParam>(*page, "K3");
    auto* k4 = Find<COiParam>(*page, "K4");
    // The default K1 is 0, so typing 0 into K2 makes the input ends equal.
    Type(k2->Constant(), "0");
    EXPECT_EQ(Message(*page), QStringLiteral("K1 = K2"));
    Type(k2->Constant(), "50");
    // The default K3 is 0, so typing 0 into K4 makes the output ends equal.
    Type(k4->Constant(), "0");
    EXPECT_EQ(Message(*page), QStringLiteral("K3 = K4"));
    Type(k4->Constant(), "10");
    EXPECT_FALSE(page->Validate());

    // The same channel on both ends is as equal as two equal constants.
    k3->Source()->setCurrentText(QStringLiteral("AI"));
    k4->Source()->setCurrentText(QStringLiteral("AI"));
    EXPECT_EQ(Message(*page), QStringLiteral("K3 = K4"));
    k4->Channel()->setCurrentText(QStringLiteral("2"));
    EXPECT_FALSE(page->Validate());
    // OI and AI are different sources, so K1 and K2 do not count as equal.
    k1->Source()->setCurrentText(QStringLiteral("OI"));
    k2->Source()->setCurrentText(QStringLiteral("AI"));
    EXPECT_FALSE(page->Validate());
}

// The rate and cutout fields report their labels in the current language. A stored X1 that is
// neither AI nor OI is reported as "X1" and saved unchanged.
TEST(OiFunctionPages, AnasumReportsItsLabelsAndAnInputThatIsNoAiOrOiAsX1) {
    const struct {
        const char* language;
        const char* rate;
        const char* cutout;
    } languages[] = {{"en", "Counter rate", "Low-end cutout(%)"},
                     {"ja", "積算率", "ドロップアウト"}};
    for (const auto& l : languages) {
        LanguageScope language(l.language);
        PagePtr page = Page(OiType::Anasum);
        auto* rate = Find<COiConstFloat>(*page, "K1");
        auto* cutout = Find<COiConstFloat>(*page, "K3");
        // An empty rate is reported by its label.
        Type(rate->Number(), "");
        EXPECT_EQ(Message(*page), QString::fromUtf8(l.rate));
        Type(rate->Number(), "60");
        // A cutout of 150 is refused and 120 is accepted.
        Type(cutout->Number(), "150");
        EXPECT_EQ(Message(*page), QString::fromUtf8(l.cutout));
        Type(cutout->Number(), "120");
        EXPECT_FALSE(page->Validate()) << l.language;
    }

    // English stays in effect until the end of the test, so the unit items compare against English
    // texts.
    LanguageScope english("en");
    PagePtr page = Page(OiType::Anasum);
    OiSettings stored = Untouched();
    // X1 is stored as DI channel 0, which the AI/OI control cannot show.
    stored.PARAM_X[1] = {OperandSource::Di, 0, 0};
    stored.PARAM_K[2] = Const(1);
    stored.PARAM_K[3] = Const(5);
    page->Load(&stored);
    auto* input = Find<COiParamAiOi>(*page, "X1");
    EXPECT_EQ(Message(*page), QStringLiteral("X1"));
    OiSettings saved = stored;
    page->Save(saved);
    // Save keeps the DI source instead of replacing it with AI or OI.
    EXPECT_EQ(saved.PARAM_X[1].CH_TYPE, OperandSource::Di);

    auto* unit = Find<COiConstChoice>(*page, "K2");
    // A channel in the unit slot counts in minutes whatever its constant says.
    OiSettings channelUnit = stored;
    // A channel in K2 shows "Minute" even though its constant is 2.
    channelUnit.PARAM_K[2] = {OperandSource::Oi, 0, 2};
    page->Load(&channelUnit);
    EXPECT_EQ(unit->List()->currentText(), QStringLiteral("Minute"));

    page->Load(&stored);
    // The stored K2 constant 1 shows "Hour".
    EXPECT_EQ(unit->List()->currentText(), QStringLiteral("Hour"));
    input->Source()->setCurrentText(QStringLiteral("OI"));
    input->Channel()->setCurrentText(QStringLiteral("3"));
    unit->List()->setCurrentText(QStringLiteral("Day"));
    EXPECT_FALSE(page->Validate());
    page->Save(saved);
    // OI channel "3" is saved as CH_NO 2, "Day" is saved as the constant 2, and K3 keeps its
    // stored 5.
    ExpectOperand(saved.PARAM_X[1], {OperandSource::Oi, 2, 0}, "X1");
    ExpectOperand(saved.PARAM_K[2], Const(2), "K2");
    ExpectOperand(saved.PARAM_K[3], Const(5), "K3");
}

// The Time page's K1 list has six fields in a fixed order. The chosen index i is saved as Const(i)
// in both languages, and a stored constant selects the item at that position.
TEST(OiFunctionPages, TimeStoresTheChosenFieldAsItsPosition) {
    const char* const english[] = {"Month", "Day", "Hour", "Minute", "Second", "Day of week"};
    const char* const japanese[] = {"月", "日", "時", "分", "秒", "曜日"};
    for (const char* code : {"en", "ja"}) {
        LanguageScope language(code);
        PagePtr page = Page(OiType::Time);
        auto* k1 = Find<COiConstChoice>(*page, "K1");
        ASSERT_EQ(k1->List()->count(), 6);
        for (int i = 0; i < 6; ++i) {
            // The expected item is taken from the table of the language the scope set.
            const char* item = std::string(code) == "en" ? english[i] : japanese[i];
            EXPECT_EQ(k1->List()->itemText(i), QString::fromUtf8(item));
            k1->List()->setCurrentIndex(i);
            OiSettings saved = Untouched();
            page->Save(saved);
            ExpectSaved(saved, {{"K1", Const(i)}}, std::string("Time ") + item);
        }
    }
    // The language scopes have ended, so this page is Japanese; the check uses only the index.
    PagePtr page = Page(OiType::Time);
    OiSettings stored = Untouched();
    stored.PARAM_K[1] = Const(5);
    page->Load(&stored);
    EXPECT_EQ(Find<COiConstChoice>(*page, "K1")->List()->currentIndex(), 5);
}

// The formula and note labels are found by object name. F shows the same formula in both languages
// but a translated note, and a case with a null note expects no note text.
TEST(OiFunctionPages, FormulaAndNoteInBothLanguages) {
    const struct {
        const char* language;
        OiType type;
        const char* formula;
        const char* note;
    } cases[] = {
        {"en", OiType::F, "Σ 10^((X1 − K1)/K2)", "X1: Input\nK1: Ref temp(deg.C)\nK2: Z value"},
        {"ja", OiType::F, "Σ 10^((X1 − K1)/K2)", "X1: 入力\nK1: 基準温度(℃)\nK2: Z値"},
        {"en", OiType::Div, "(K1·X1 + A1)/(K2·X2 + A2) + A0", nullptr},
        {"en", OiType::Max, "maximum of X1 since reset", nullptr},
        {"ja", OiType::Time, "月/日 時:分:秒", nullptr},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.language);
        PagePtr page = Page(c.type);
        const auto* formula = page->findChild<QLabel*>(QStringLiteral("formula"));
        ASSERT_NE(formula, nullptr) << c.formula;
        EXPECT_EQ(formula->text(), QString::fromUtf8(c.formula));
        const auto* note = page->findChild<QLabel*>(QStringLiteral("note"));
        // A page without a note label counts as an empty note.
        EXPECT_EQ(note ? note->text() : QString(), QString::fromUtf8(c.note ? c.note : ""));
    }
    PagePtr none = Page(OiType::None);
    // The None page creates no child widgets at all.
    EXPECT_TRUE(none->findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace vantrel
