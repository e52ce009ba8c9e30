/*
 * Drives the shell input controls the way a user would: QTest key clicks, the clipboard, and
 * enabling or disabling. Number fields refuse keys that break their format or sign. They keep
 * out-of-range text but mark it invalid with a red base colour, and show their initial value again
 * when disabled while invalid. String fields cut by length, bytes and character class, the IP
 * field checks each part, and the combo stores a based index. The message tables are pinned by
 * size, order and language.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

// Compares the field's Base palette colour with the colour used for invalid input.
bool ShownInvalid(const QLineEdit& field) {
    return field.palette().color(QPalette::Base) ==
           QColor(kInvalidRed, kInvalidGreen, kInvalidBlue);
}

// Types into a fresh field, as the user would.
void Retype(QLineEdit& field, const QString& keys) {
    // Clearing by select-all and Delete also goes through key events, so every typed key then
    // meets the field's filtering one at a time.
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, keys);
}

TEST(InputNumberFloat, WideRangeRefusesFourthDecimalSecondPointAndLateMinus) {
    CInputNumberFloat field;
    // The third argument is the initial value, which a disabled invalid field shows again.
    ASSERT_TRUE(field.SetRange(-1e10, 1e10, 0));
    struct Case {
        const char* typed;
        const char* kept;
        bool valid;
    } cases[] = {
        {"1.2345", "1.234", true},
        {"1.2.3", "1.23", true},
        {"12-", "12", true},
        {"-12.5", "-12.5", true},
        {"10000000000", "10000000000", true},
        {"-", "-", false},
        {".", ".", false},
        {"-.5", "-.5", true},
    };
    // Each key is kept or refused on its own. The fourth decimal, a second point and a minus after
    // digits are dropped, while a lone minus or point stays as text but is invalid. The last case
    // leaves -.5, read as -0.5.
    for (const Case& c : cases) {
        Retype(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text().toStdString(), c.kept) << c.typed;
        EXPECT_EQ(field.IsValid(), c.valid) << c.typed;
    }
    EXPECT_DOUBLE_EQ(field.Value(), -0.5);
}

TEST(InputNumberFloat, PositiveRangeRefusesMinusAndColoursOutOfRange) {
    CInputNumberFloat field;
    ASSERT_TRUE(field.SetRange(0, 100, 10));
    // The initial value is shown with three decimals.
    EXPECT_EQ(field.text(), QStringLiteral("10.000"));
    // The minus key is refused because the range has no negative part; 150 is kept but is out of
    // range and coloured.
    Retype(field, QStringLiteral("-150"));
    EXPECT_EQ(field.text(), QStringLiteral("150"));
    EXPECT_FALSE(field.IsValid());
    EXPECT_TRUE(ShownInvalid(field));
    Retype(field, QStringLiteral("99.5"));
    EXPECT_TRUE(field.IsValid());
    EXPECT_FALSE(ShownInvalid(field));
    EXPECT_DOUBLE_EQ(field.Value(), 99.5);
}

TEST(InputNumberFloat, DecimalsCutTheValueAndDisablingWhileInvalidRestoresTheInitialValue) {
    CInputNumberFloat field;
    // With one decimal, the last key of 7.25 is refused, cutting it to 7.2.
    field.SetDecimals(1);
    ASSERT_TRUE(field.SetRange(0, 120, 0));
    Retype(field, QStringLiteral("7.25"));
    EXPECT_EQ(field.text(), QStringLiteral("7.2"));
    Retype(field, QStringLiteral("121"));
    EXPECT_FALSE(field.IsValid());
    // Disabled while 121 is out of range, the field shows the initial 0 again and counts as valid.
    field.setEnabled(false);
    EXPECT_EQ(field.text(), QStringLiteral("0.0"));
    EXPECT_TRUE(field.IsValid());
    // A minimum above the maximum is refused.
    EXPECT_FALSE(field.SetRange(5, 4, 0));
}

TEST(InputNumberFloatApp, DialogTestDecidesValidity) {
    CInputNumberFloatApp field;
    double other = 5;
    // The test captures other by reference, so changing other alters the result only once Recheck
    // runs the test again.
    field.SetTest([&other](double value) { return value != other; });
    ASSERT_TRUE(field.SetRange(-1e10, 1e10, 1));
    EXPECT_TRUE(field.IsValid());
    Retype(field, QStringLiteral("5"));
    EXPECT_FALSE(field.IsValid());
    other = 6;
    field.Recheck();
    EXPECT_TRUE(field.IsValid());
}

TEST(InputNumberUint, DisabledEmptyPortShowsFallback) {
    CInputNumberUint field;
    ASSERT_TRUE(field.SetRange(1, 65535, 502));
    // Disabled while empty, the field shows the fallback 502 given to SetRange, not the 8080 set
    // before.
    field.SetValue(8080);
    Retype(field, QString());
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.IsValid());
    field.setEnabled(false);
    EXPECT_EQ(field.text(), QStringLiteral("502"));
    EXPECT_EQ(field.Value(), 502u);
    field.setEnabled(true);
    // The final 9 would make 655359, past 65535, so that key is refused.
    Retype(field, QStringLiteral("655359"));
    EXPECT_EQ(field.text(), QStringLiteral("65535"));
    // 0 is kept as text but lies below the minimum of 1.
    Retype(field, QStringLiteral("0"));
    EXPECT_FALSE(field.IsValid());
}

TEST(InputNumberInt, MinusOnlyFirstAndOnlyForNegativeRanges) {
    CInputNumberInt negative;
    ASSERT_TRUE(negative.SetRange(-500, 500, 0));
    Retype(negative, QStringLiteral("-12"));
    EXPECT_EQ(negative.Value(), -12);
    // A minus after the first digit is dropped, leaving 12.
    Retype(negative, QStringLiteral("1-2"));
    EXPECT_EQ(negative.text(), QStringLiteral("12"));
    Retype(negative, QStringLiteral("-501"));
    EXPECT_FALSE(negative.IsValid());
    negative.setEnabled(false);
    EXPECT_EQ(negative.text(), QStringLiteral("0"));

    CInputNumberInt delay;
    ASSERT_TRUE(delay.SetRange(0, 999, 0));
    // With a minimum of 0, the minus key is refused outright.
    Retype(delay, QStringLiteral("-5"));
    EXPECT_EQ(delay.text(), QStringLiteral("5"));
}

TEST(InputNumber, EnterIsSwallowed) {
    CInputNumberInt field;
    ASSERT_TRUE(field.SetRange(0, 10, 3));
    // An accepted Return stops at the field instead of travelling to its parent, such as a dialog
    // that would act on Enter.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&field, &enter);
    EXPECT_TRUE(enter.isAccepted());
}

TEST(InputString, LengthLimitCutsTypedAndPastedText) {
    CInputString field;
    // 33 typed characters are cut to the default length of 32; a 40-character paste below is cut
    // the same way.
    QTest::keyClicks(&field, QString(33, QLatin1Char('a')));
    EXPECT_EQ(field.text().size(), 32);
    field.clear();
    QApplication::clipboard()->setText(QString(40, QLatin1Char('b')));
    field.paste();
    EXPECT_EQ(field.text(), QString(32, QLatin1Char('b')));
}

TEST(InputString, CuttingNeverSplitsASurrogatePair) {
    CInputString field;
    // The appended character takes two UTF-16 units and would make 33; it is dropped whole rather
    // than split.
    field.setText(QString(31, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(field.text(), QString(31, QLatin1Char('a')));
}

TEST(InputString, CharacterClasses) {
    struct Case {
        CharClass charClass;
        const char* typed;
        const char* kept;
    } cases[] = {
        {CharClass::Http, "user name_1", "username_1"},
        {CharClass::Ssid, "my-net_5 G!", "my-net_5G"},
        {CharClass::Ascii, "a\xE3\x81\x82~b", "a~b"},
        {CharClass::Any, "\xE3\x81\x82x", "\xE3\x81\x82x"},
    };
    // Http drops spaces; Ssid keeps hyphens but drops spaces and '!'; Ascii drops non-ASCII
    // characters; Any keeps everything.
    for (const Case& c : cases) {
        CInputString field(nullptr, c.charClass);
        test::TypeText(&field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field.text().toStdString(), c.kept) << c.typed;
    }
    CInputString login(nullptr, CharClass::Http);
    // A setText containing a refused character is rejected as a whole, so the field keeps "ok".
    login.setText(QStringLiteral("ok"));
    login.setText(QStringLiteral("not ok"));
    EXPECT_EQ(login.text(), QStringLiteral("ok"));
}

TEST(InputString, Utf8ThatDoesNotFitItsFieldIsRefused) {
    CInputString field;
    // The capacity counts UTF-8 bytes, not characters. 20 three-byte characters make 60 bytes and
    // are refused, while 16 make the 48 bytes the last check expects.
    field.SetByteCapacity(kNameLength + 1);
    field.SetMessage(AiMessages()[ai_msg::Name]);
    test::TypeText(&field, QString(20, QChar(0x6E29)));
    EXPECT_EQ(field.text().size(), 20);
    EXPECT_FALSE(field.IsValid());
    // GetField leaves the buffer untouched when the text does not fit.
    char name[kNameLength + 1] = "kept";
    EXPECT_FALSE(field.GetField(name));
    EXPECT_STREQ(name, "kept");
    field.setText(QString(16, QChar(0x6E29)));
    EXPECT_TRUE(field.IsValid());
    ASSERT_TRUE(field.GetField(name));
    EXPECT_EQ(std::string(name).size(), 48u);
}

TEST(InputIPAddress, ValidityAndStoredText) {
    CInputIPAddress field;
    // An empty address is invalid until SetAllowEmpty is set. Clearing one part makes the address
    // invalid again, and disabling the field makes it valid.
    EXPECT_FALSE(field.IsValid());
    field.SetAllowEmpty(true);
    EXPECT_TRUE(field.IsValid());
    field.SetAddress("192.168.0.7");
    EXPECT_EQ(field.Address(), "192.168.0.7");
    field.Part(2)->clear();
    EXPECT_FALSE(field.IsValid());
    field.setEnabled(false);
    EXPECT_TRUE(field.IsValid());
    // An octet of 300 is not taken, leaving the field empty.
    field.SetAddress("300.1.1.1");
    EXPECT_TRUE(field.IsEmpty());
    char stored[kIpAddressLength + 1];
    // Filling with 'x' shows that GetField does more than terminate the text: the last byte must
    // also be zero, although the address is shorter.
    std::memset(stored, 'x', sizeof stored);
    field.SetAddress("10.0.0.1");
    field.GetField(stored);
    EXPECT_STREQ(stored, "10.0.0.1");
    EXPECT_EQ(stored[kIpAddressLength], 0);
}

TEST(SelectCombo, StoredNumberUsesTheBaseAndOutOfRangeSelectsFirst) {
    // With base 1, Select and Stored count from 1, so Select(3) picks index 2. A number past the
    // items selects index 0, which is stored as 1.
    CSelectCombo combo(nullptr, 1);
    for (const char* item : {"COM1", "COM2", "COM3"})
        combo.AddItem(QString::fromLatin1(item));
    combo.Select(3);
    EXPECT_EQ(combo.Stored(), 3);
    combo.Select(9);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.Stored(), 1);
}

TEST(MessageTables, SizesOrderAndLanguages) {
    EXPECT_EQ(AiMessages().size(), 29u);
    ASSERT_EQ(OiMessages().size(), 26u);
    EXPECT_STREQ(OiMessages()[4].en, "Setting error: Engineering unit");
    EXPECT_STREQ(OiMessages()[25].en, "Setting error: Scaling 0% = 100%");
    EXPECT_EQ(DiMessages().size(), 6u);
    ASSERT_EQ(DoMessages().size(), 2u);
    EXPECT_STREQ(DoMessages()[1].en, "Setting error: CH comment");
    EXPECT_EQ(OiFunctionChoices().size(), 18u);
    EXPECT_STREQ(OiFunctionChoices()[11].en, "Valley hold(min)");
    SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(Tr(AiMessages()[ai_msg::Boundary12]),
              QStringLiteral("Setting error: Zone1 Upper limit >= Zone2 Lower limit"));
    // An unsupported language gets the Japanese text; the next line restores Japanese for later
    // tests.
    SetLanguage(QStringLiteral("fr"));
    EXPECT_EQ(Tr(kHttpPortMessage), QString::fromUtf8("範囲外：Port"));
    SetLanguage(QStringLiteral("ja"));
}

}  // namespace
}  // namespace vantrel
