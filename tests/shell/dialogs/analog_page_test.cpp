/*
 * Tests for the AI and OI pages of the channel dialog, driven through their widgets as a user
 * would. Each test retypes fields, clicks OK or switches channel, and then checks two things: the
 * English text of the last error prompt caught by PromptRecorder, and the values written into the
 * settings. It covers the order in which field, scale, zone and range-limit rules report, and
 * which zone fields are enabled for a given partition count. It also covers copy and paste, the
 * alarm-zone and mask-bit sub-dialogs, the OI function pages and the focus order. Edits live in
 * the dialog's own copy (Edited()) and reach working_ only when the channel dialog is accepted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/controls/copy_paste.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/shell_text.h"
#include "shell/controls/sub_dialog.h"
#include "shell/dialogs/ai_page.h"
#include "shell/dialogs/dlg_alarm_zone.h"
#include "shell/dialogs/dlg_channel.h"
#include "shell/dialogs/dlg_mask_bits.h"
#include "shell/dialogs/oi_function_pages.h"
#include "shell/dialogs/oi_page.h"
#include "shell/dialogs/settings_copy.h"
#include "shell/dialogs/zone_area.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

using test::PromptRecorder;
using test::WhenModal;

// Replaces the field's text key by key, as the user would; an empty text clears it.
void Retype(QLineEdit* field, const QString& keys) {
    field->setFocus();
    field->selectAll();
    // Delete removes the selected old text so that keyClicks replaces it rather than appending to
    // it. Sending the new text as key events fires the same per-keystroke handlers as real typing.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, keys);
}

// True only when the field's Base palette colour is exactly the invalid red that the controls
// paint.
bool ShownInvalid(const QLineEdit* field) {
    return field->palette().color(QPalette::Base) ==
           QColor(kInvalidRed, kInvalidGreen, kInvalidBlue);
}

// Needs the dialog to hold a QDialogButtonBox with an Ok button. The first one found is clicked.
void ClickOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Selects a "Partitions" item by its text.
void ChoosePartitions(CZoneArea& zones, int count) {
    // findText gives -1 when no item has that text. The ASSERT then leaves only this helper, not
    // the calling test.
    const int at = zones.PartitionList()->findText(QString::number(count));
    ASSERT_GE(at, 0);
    zones.PartitionList()->setCurrentIndex(at);
}

using AnalogPageTest = test::EnglishSettingsTest;

// With three partitions, zone 1's upper limit may equal zone 2's lower limit but not exceed it. 30
// over 20 is refused and leaves the dialog open, while 20 and 20 is accepted and stored.
TEST_F(AnalogPageTest, ZoneOneAboveZoneTwoIsRefusedAndEqualLimitsAreAccepted) {
    CDlgChannel dialog(*working_, nullptr);
    CZoneArea& zones = *dialog.AiPage()->Zones();
    ChoosePartitions(zones, 3);
    Retype(zones.Upper(0), QStringLiteral("30"));
    Retype(zones.Lower(1), QStringLiteral("20"));
    PromptRecorder prompts;
    ClickOk(dialog);
    EXPECT_EQ(prompts.Last(),
              QStringLiteral("Setting error: Zone1 Upper limit >= Zone2 Lower limit"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    Retype(zones.Upper(0), QStringLiteral("20"));
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.AI[0].NUM, 3);
    EXPECT_EQ(working_->ALARM.AI[0].ZONE[0].U, 20.0);
    EXPECT_EQ(working_->ALARM.AI[0].ZONE[1].L, 20.0);
}

// With the defaults, zone 1 upper is 20, zone 2 runs from 20 to 40, zone 3 from 40 to 60, and so
// on. The cases show the checking order. Case three breaks both zone 2 itself (45 against 40) and
// the 1/2 boundary (50 against 45), and the boundary is reported. Case four breaks zone 2 (55
// against 50) and the 2/3 boundary (50 against 40), and zone 2 is reported. So each boundary is
// checked, then the zone above it, going upwards.
TEST_F(AnalogPageTest, ZoneOrderRulesRunBoundaryThenZoneFromTheBottomUp) {
    struct Limit {
        int zone;
        bool upper;
        const char* value;
    };
    struct Case {
        int partitions;
        std::vector<Limit> limits;  // over the default zones 20/40/60/80 without dead bands
        const char* message;        // empty: accepted
    } cases[] = {
        {3, {{1, false, "45"}}, "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
        {3, {{1, false, "40"}}, "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
        {3,
         {{1, false, "45"}, {0, true, "50"}},
         "Setting error: Zone1 Upper limit >= Zone2 Lower limit"},
        {3,
         {{1, true, "50"}, {1, false, "55"}},
         "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
        {3, {{1, true, "50"}}, "Setting error: Zone2 Upper limit >= Zone3 Lower limit"},
        {5,
         {{2, true, "70"}, {3, false, "65"}},
         "Setting error: Zone3 Upper limit >= Zone4 Lower limit"},
        {5, {{3, true, "90"}}, "Setting error: Zone4 Upper limit >= Zone5 Lower limit"},
        {5, {{3, false, "85"}}, "Setting error: Zone4 Lower limit >= Zone4 Upper limit"},
        // The highest zone in use has no upper limit and nothing above it.
        {4, {{3, false, "85"}}, ""},
        {2, {{1, false, "50"}, {1, true, "10"}}, ""},
        // A dead band between every pair of zones.
        {5, {{0, true, "15"}, {1, true, "35"}, {2, true, "55"}, {3, true, "75"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Reset before each case so that no edit from an earlier case reaches the dialog built
        // next.
        SetDefaults(*working_);
        CDlgChannel dialog(*working_, nullptr);
        CZoneArea& zones = *dialog.AiPage()->Zones();
        ChoosePartitions(zones, c.partitions);
        for (const Limit& limit : c.limits) {
            Retype(limit.upper ? zones.Upper(limit.zone) : zones.Lower(limit.zone),
                   QString::fromLatin1(limit.value));
        }
        PromptRecorder prompts;
        ClickOk(dialog);
        EXPECT_EQ(prompts.Last(), QString::fromUtf8(c.message));
        // The dialog is accepted exactly when the case expects no message.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, *c.message == '\0');
    }
}

// Every checked field is emptied, and each OK click must report exactly one of them. The field
// whose message matched is refilled so that the next click moves on. The sequence of reports must
// follow the message table, not the layout of the page.
TEST_F(AnalogPageTest, FieldChecksReportInTheOrderOfTheMessageTable) {
    CDlgChannel dialog(*working_, nullptr);
    CAiPage& page = *dialog.AiPage();
    CZoneArea& zones = *page.Zones();
    ChoosePartitions(zones, 5);
    // Emptied from the bottom of the page up, so that only the registration order can put them
    // back into table order.
    std::vector<std::pair<QLineEdit*, int>> fields;
    for (int z = 0; z < kZoneCount; ++z) {
        // The three message ids of one zone sit three apart from those of the next zone, with
        // higher zones at lower ids. Zone 1 has no lower field and the top zone has no upper
        // field. The expected list below is therefore one unbroken run from Zone5Delay to
        // Zone1Delay.
        fields.push_back({zones.Delay(z), ai_msg::Zone1Delay - 3 * z});
        if (zones.Upper(z))
            fields.push_back({zones.Upper(z), ai_msg::Zone1Upper - 3 * z});
        if (zones.Lower(z))
            fields.push_back({zones.Lower(z), ai_msg::Zone2Lower - 3 * (z - 1)});
    }
    fields.push_back({page.Span(), ai_msg::Span});
    fields.push_back({page.Zero(), ai_msg::Zero});
    for (const auto& [field, message] : fields)
        Retype(field, QString());

    std::vector<int> reported;
    PromptRecorder prompts;
    // One click per emptied field. Each click must raise a prompt, or the loop stops at the
    // ASSERT.
    for (size_t i = 0; i < fields.size(); ++i) {
        ClickOk(dialog);
        ASSERT_FALSE(prompts.boxes.empty());
        for (const auto& [field, message] : fields) {
            if (Tr(AiMessages()[message]) == prompts.Last()) {
                reported.push_back(message);
                // Any non-empty number clears the field check for that field, so the next click
                // reports the next empty field.
                Retype(field, QString::number(100 + 20 * message));
            }
        }
        // Cleared so that Last() reflects only the next click.
        prompts.boxes.clear();
    }
    // Zero before Span, then the zone ids in ascending order: the reverse of the order in which
    // the fields were emptied.
    std::vector<int> expected{ai_msg::Zero, ai_msg::Span};
    for (int m = ai_msg::Zone5Delay; m <= ai_msg::Zone1Delay; ++m)
        expected.push_back(m);
    EXPECT_EQ(reported, expected);
}

// Three rules are broken at once: zero typed equal to the span, zone 1 over zone 2, and a bad Pre
// limit. The test shows one message per OK, in that order. The dialog closes only once all three
// are repaired.
TEST_F(AnalogPageTest, PageRulesRunScaleThenZonesThenRangeLimit) {
    CDlgChannel dialog(*working_, nullptr);
    CAiPage& page = *dialog.AiPage();
    CZoneArea& zones = *page.Zones();
    Retype(page.Zero(), QStringLiteral("100"));
    ChoosePartitions(zones, 3);
    Retype(zones.Upper(0), QStringLiteral("30"));
    // Clicking turns the range limit on, which is why MODE is Enable once the dialog is accepted.
    page.RangeLimit()->click();
    Retype(page.PreLower(), QStringLiteral("10"));

    PromptRecorder prompts;
    const auto nextMessage = [&] {
        ClickOk(dialog);
        return prompts.Last();
    };
    EXPECT_EQ(nextMessage(), QStringLiteral("Setting error: Scaling 0% = 100%"));
    Retype(page.Zero(), QStringLiteral("0"));
    EXPECT_EQ(nextMessage(),
              QStringLiteral("Setting error: Zone1 Upper limit >= Zone2 Lower limit"));
    Retype(zones.Upper(0), QStringLiteral("20"));
    EXPECT_EQ(nextMessage(), QStringLiteral("Setting error: Range limit Pre"));
    Retype(page.PreLower(), QStringLiteral("-10"));
    prompts.boxes.clear();
    ClickOk(dialog);
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->CFG_AI[0].MODE, OnOff::Enable);
}

// The Pre rules are: lower below upper, where 10 and 10 already fail. The Post rules are: lower
// below upper (5 and 5 fail), and both limits within the Pre range, where 10 and -10 are allowed
// but 11 or -11 are not. The colour strings show which fields are painted right after typing,
// before OK.
TEST_F(AnalogPageTest, RangeLimitRulesColourTheOffendingFieldsWhileTyping) {
    struct Case {
        bool on;
        const char* preUpper;
        const char* preLower;
        const char* postUpper;
        const char* postLower;
        const char* coloured;  // Pre 100%, Pre 0%, Post 100%, Post 0%: 'x' shown invalid
        const char* message;   // empty: accepted
    } cases[] = {
        {true, "10", "-10", "5", "1", "----", ""},
        {true, "10", "-10", "10", "-10", "----", ""},
        // Post within a reversed Pre range always breaks a Post rule as well.
        {true, "10", "10", "5", "1", "xxxx", "Setting error: Range limit Pre"},
        {true, "10", "12", "5", "1", "xxxx", "Setting error: Range limit Pre"},
        {true, "10", "-10", "5", "5", "--xx", "Setting error: Range limit Post"},
        {true, "10", "-10", "11", "1", "--xx", "Setting error: Range limit Post"},
        {true, "10", "-10", "5", "-11", "--xx", "Setting error: Range limit Post"},
        {true, "10", "", "5", "1", "-x--", "Setting error: Range limit Pre"},
        {true, "10", "-10", "", "1", "--x-", "Setting error: Range limit Post"},
        {true, "-5", "5", "11", "1", "xxxx", "Setting error: Range limit Pre"},
        // Not judged while the range limit is off.
        {false, "10", "12", "11", "1", "xxxx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preUpper << " " << c.preLower << " " << c.postUpper
                                        << " " << c.postLower << " " << c.on);
        SetDefaults(*working_);
        // Range limit on from the start, so all four fields are enabled while the case types into
        // them.
        working_->CFG_AI[0].MODE = OnOff::Enable;
        CDlgChannel dialog(*working_, nullptr);
        CAiPage& page = *dialog.AiPage();
        const std::array<CInputNumberFloatApp*, 4> fields{page.PreUpper(), page.PreLower(),
                                                          page.PostUpper(), page.PostLower()};
        const std::array<const char*, 4> typed{c.preUpper, c.preLower, c.postUpper, c.postLower};
        for (size_t i = 0; i < fields.size(); ++i)
            Retype(fields[i], QString::fromLatin1(typed[i]));
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(ShownInvalid(fields[i]), c.coloured[i] == 'x') << i;
        // Turning the range limit off disables the four fields and clears their colour. The OK
        // below then accepts values that fail both rule sets.
        if (!c.on) {
            page.RangeLimit()->click();
            for (CInputNumberFloatApp* field : fields) {
                EXPECT_FALSE(field->isEnabled());
                EXPECT_FALSE(ShownInvalid(field));
            }
        }
        PromptRecorder prompts;
        ClickOk(dialog);
        EXPECT_EQ(prompts.Last(), QString::fromLatin1(c.message));
        EXPECT_EQ(dialog.result() == QDialog::Accepted, *c.message == '\0');
    }
}

// NUM is set to 5 before the dialog is built so that every zone starts enabled. Zone 0 has no
// lower field and the top zone has no upper field. For each partition count, zone z's fields are
// enabled only when z is below that count.
TEST_F(AnalogPageTest, FieldsBeyondThePartitionsAreDisabled) {
    working_->ALARM.AI[0].NUM = 5;
    CDlgChannel dialog(*working_, nullptr);
    CZoneArea& zones = *dialog.AiPage()->Zones();
    EXPECT_EQ(zones.Upper(kZoneCount - 1), nullptr);
    EXPECT_EQ(zones.Lower(0), nullptr);
    for (int partitions : {5, 4, 3, 2, 0}) {
        SCOPED_TRACE(partitions);
        ChoosePartitions(zones, partitions);
        for (int z = 0; z < kZoneCount; ++z) {
            const bool used = z < partitions;
            EXPECT_EQ(zones.Delay(z)->isEnabled(), used);
            EXPECT_EQ(zones.Name(z)->isEnabled(), used);
            if (zones.Upper(z)) {
                EXPECT_EQ(zones.Upper(z)->isEnabled(), used);
            }
            if (zones.Lower(z)) {
                EXPECT_EQ(zones.Lower(z)->isEnabled(), used);
            }
        }
    }
    // An invalid limit of a zone that is switched off returns to its stored value and does not
    // block the page.
    ChoosePartitions(zones, 3);
    // Left empty, and so invalid, before its zone is switched off by the smaller count.
    Retype(zones.Lower(2), QString());
    ChoosePartitions(zones, 2);
    // The text returns to the stored lower limit of zone 3, written with three decimals. OK is
    // then accepted and stores that limit unchanged.
    EXPECT_EQ(zones.Lower(2)->text(), QStringLiteral("40.000"));
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.AI[0].NUM, 2);
    EXPECT_EQ(working_->ALARM.AI[0].ZONE[2].L, 40.0);
}

// A stored count of 1 matches no item in the list, so the list shows nothing selected. The zone
// fields still follow the stored count. Switching channel keeps channel 1's count, and channel 2
// takes the 0 chosen for it.
TEST_F(AnalogPageTest, StoredPartitionCountOutsideTheListSurvivesUntilTheUserChooses) {
    working_->ALARM.AI[0].NUM = 1;
    working_->ALARM.AI[1].NUM = 1;
    CDlgChannel dialog(*working_, nullptr);
    CAiPage& page = *dialog.AiPage();
    EXPECT_EQ(page.Zones()->PartitionList()->currentIndex(), -1);
    EXPECT_TRUE(page.Zones()->Delay(0)->isEnabled());
    EXPECT_FALSE(page.Zones()->Delay(1)->isEnabled());
    ASSERT_TRUE(page.SelectEntry(1));
    ChoosePartitions(*page.Zones(), 0);
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.AI[0].NUM, 1);
    EXPECT_EQ(working_->ALARM.AI[1].NUM, 0);
}

// Runs the copy and paste of channel 1 onto channel 3 on the AI or the OI page.
template <typename Page>
void CopyFirstChannelOntoThird(Page& page) {
    // Paste stays disabled until something has been copied.
    CCopyPaste menu;
    page.PrepareMenu(menu);
    EXPECT_FALSE(menu.PasteAction()->isEnabled());
    Retype(page.Name(), QStringLiteral("tank level"));
    // Copies the shown channel 1, including the name just typed and its alarm block.
    // SelectEntry(2) must succeed before the paste can target channel 3.
    page.HandleCommand(kCommandCopy);
    ASSERT_TRUE(page.SelectEntry(2));
    page.HandleCommand(kCommandPaste);
    EXPECT_EQ(page.Name()->text(), QStringLiteral("tank level"));
    EXPECT_EQ(page.Zones()->Partitions(), 4);
}

// The same alarm block is set on AI channel 1 and OI channel 1, including a DO bit mask, a reset
// mask, a trigger and an upper message. After copy, paste and OK, channel 3 of each kind must
// carry all of it, together with the AI mode and the OI function type. Channel 2 keeps its default
// name.
TEST_F(AnalogPageTest, CopyAndPasteCarryTheChannelsAlarmBlock) {
    for (AlarmSettings* alarm : {&working_->ALARM.AI[0], &working_->ALARM.OI[0]}) {
        alarm->NUM = 4;
        alarm->ZONE[2].DO = 0x3;
        alarm->ZONE[1].RESET_OI = 0x8001;
        alarm->ZONE[3].TRIG = OnOff::Enable;
        std::snprintf(alarm->ZONE[3].UPPER, sizeof alarm->ZONE[3].UPPER, "%s", "too high");
    }
    working_->CFG_AI[0].MODE = OnOff::Enable;
    working_->CFG_OI[0].TYPE = OiType::Sqrt;
    CDlgChannel dialog(*working_, nullptr);
    CopyFirstChannelOntoThird(*dialog.AiPage());
    CopyFirstChannelOntoThird(*dialog.OiPage());
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    for (const AlarmSettings* alarm : {&working_->ALARM.AI[2], &working_->ALARM.OI[2]}) {
        EXPECT_EQ(alarm->NUM, 4);
        EXPECT_EQ(alarm->ZONE[2].DO, 0x3u);
        EXPECT_EQ(alarm->ZONE[1].RESET_OI, 0x8001u);
        EXPECT_EQ(alarm->ZONE[3].TRIG, OnOff::Enable);
        EXPECT_STREQ(alarm->ZONE[3].UPPER, "too high");
    }
    EXPECT_STREQ(working_->CFG_AI[2].NAME, "tank level");
    EXPECT_EQ(working_->CFG_AI[2].MODE, OnOff::Enable);
    EXPECT_STREQ(working_->CFG_OI[2].NAME, "tank level");
    EXPECT_EQ(working_->CFG_OI[2].TYPE, OiType::Sqrt);
    EXPECT_STREQ(working_->CFG_AI[1].NAME, "AI2");
}

CDlgAlarmZone* AlarmDialog(QWidget* modal) {
    // Records a failure when the modal widget is not an alarm-zone dialog, and returns the cast
    // result either way.
    auto* dialog = dynamic_cast<CDlgAlarmZone*>(modal);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

// Each WhenModal handler is registered before the click that opens the modal it drives. The alarm
// dialog enables zones by the three partitions chosen on the page, not by the stored five. Its
// edits reach the channel's edited copy only when its own OK is clicked. Its Cancel drops them.
TEST_F(AnalogPageTest, AlarmZoneDialogWritesTheChannelOnlyOnItsOk) {
    working_->ALARM.AI[1].NUM = 5;
    // Bit 16 lies beyond the sixteen output boxes, so no box can change it and it must survive the
    // mask dialog.
    working_->ALARM.AI[1].ZONE[0].DO = 0x10000;  // a bit without a box
    CDlgChannel dialog(*working_, nullptr);
    CAiPage& page = *dialog.AiPage();
    ASSERT_TRUE(page.SelectEntry(1));
    // The partitions chosen on the page count, not the stored ones.
    ChoosePartitions(*page.Zones(), 3);
    // A reference into the dialog's edited copy, read after each alarm dialog closes to see what
    // it wrote.
    const AlarmSettings& edited = dialog.Edited().ALARM.AI[1];

    WhenModal([&](QWidget* modal) {
        CDlgAlarmZone* zone = AlarmDialog(modal);
        const QStringList tabs{zone->Tabs()->tabText(0), zone->Tabs()->tabText(1),
                               zone->Tabs()->tabText(2)};
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("Basic"), QStringLiteral("Upper"),
                                     QStringLiteral("Lower")}));
        EXPECT_EQ(zone->windowTitle(), QStringLiteral("Alarm zone setting"));
        for (int z = 0; z < kZoneCount; ++z) {
            const bool used = z < 3;
            EXPECT_EQ(zone->OutputButton(z)->isEnabled(), used);
            EXPECT_EQ(zone->ResetButton(z)->isEnabled(), used);
            EXPECT_EQ(zone->Trigger(z)->isEnabled(), used);
            if (zone->UpperMessage(z)) {
                EXPECT_EQ(zone->UpperMessage(z)->isEnabled(), used);
            }
            if (zone->LowerMessage(z)) {
                EXPECT_EQ(zone->LowerMessage(z)->isEnabled(), used);
            }
        }
        EXPECT_EQ(zone->UpperMessage(0), nullptr);
        EXPECT_EQ(zone->LowerMessage(kZoneCount - 1), nullptr);

        // Edits spread over the Upper and Lower tabs and the nested output-mask dialog, all to be
        // written together on the alarm dialog's OK.
        zone->Trigger(2)->click();
        zone->UpperMessage(2)->setText(QStringLiteral("high"));
        zone->Tabs()->setCurrentIndex(2);
        Retype(zone->LowerMessage(0), QStringLiteral("back to low"));
        WhenModal([&](QWidget* bits) {
            auto* outputs = dynamic_cast<CDlgMaskBits*>(bits);
            ASSERT_NE(outputs, nullptr);
            EXPECT_EQ(outputs->windowTitle(), QStringLiteral("Alarm output"));
            EXPECT_EQ(outputs->Box(0)->text(), QStringLiteral("DO1"));
            EXPECT_EQ(outputs->Box(15)->text(), QStringLiteral("DO16"));
            outputs->Box(1)->click();
            ClickOk(*outputs);
        });
        zone->OutputButton(0)->click();
        // Nothing reaches the channel before the dialog's OK.
        EXPECT_EQ(edited.ZONE[0].DO, 0x10000u);
        EXPECT_EQ(edited.ZONE[2].TRIG, OnOff::Disable);
        ClickOk(*zone);
    });
    page.Zones()->AlarmButton()->click();
    // 0x10000 kept, plus 0x2 from box 1.
    EXPECT_EQ(edited.ZONE[0].DO, 0x10002u);
    EXPECT_EQ(edited.ZONE[2].TRIG, OnOff::Enable);
    EXPECT_STREQ(edited.ZONE[2].UPPER, "high");
    EXPECT_STREQ(edited.ZONE[0].LOWER, "back to low");

    WhenModal([](QWidget* modal) {
        CDlgAlarmZone* zone = AlarmDialog(modal);
        zone->Trigger(1)->click();
        zone->UpperMessage(1)->setText(QStringLiteral("dropped"));
        zone->reject();
    });
    page.Zones()->AlarmButton()->click();
    // Rejected alarm dialog: neither the trigger nor the message reached the edited copy.
    EXPECT_EQ(edited.ZONE[1].TRIG, OnOff::Disable);
    EXPECT_STREQ(edited.ZONE[1].UPPER, "");

    // The channel dialog's Cancel drops the alarm edits with the rest of its copy.
    dialog.reject();
    EXPECT_EQ(working_->ALARM.AI[1].ZONE[2].TRIG, OnOff::Disable);
}

// Boxes 0 to 15 map to bits 0 to 15. Bits above them are kept. The mask variable is written only
// on OK: cancel leaves 0xF0000001. Clearing box 0 and setting boxes 1 and 15 gives 0xF0000001 -
// 0x1 + 0x2 + 0x8000 = 0xF0008002.
TEST_F(AnalogPageTest, MaskDialogsSetOneBitPerBoxAndKeepTheMaskOnCancel) {
    struct Case {
        MaskKind kind;
        const char* caption;
        const char* first;
        const char* last;
    } cases[] = {
        {MaskKind::AlarmOutput, "Alarm output", "DO1", "DO16"},
        {MaskKind::ResetOi, "Reset function value", "OI1", "OI16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        uint32_t mask = 0xF0000001u;
        {
            CDlgMaskBits dialog(c.kind, mask, nullptr);
            EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.caption));
            EXPECT_EQ(dialog.Box(0)->text(), QString::fromLatin1(c.first));
            EXPECT_EQ(dialog.Box(15)->text(), QString::fromLatin1(c.last));
            EXPECT_TRUE(dialog.Box(0)->isChecked());
            dialog.Box(15)->click();
            dialog.reject();
        }
        EXPECT_EQ(mask, 0xF0000001u);
        {
            CDlgMaskBits dialog(c.kind, mask, nullptr);
            dialog.Box(0)->click();
            dialog.Box(1)->click();
            dialog.Box(15)->click();
            ClickOk(dialog);
        }
        EXPECT_EQ(mask, 0xF0008002u);
    }
}

// The operand slots ("X1", "K0", ...) in which two channels differ.
std::vector<std::string> OperandDifferences(const OiSettings& a, const OiSettings& b) {
    using Operands = OiOperand(OiSettings::*)[kOperandCount];
    // Pointers to the three operand arrays, each with the letter used to name its slots.
    const std::pair<Operands, char> banks[] = {
        {&OiSettings::PARAM_X, 'X'}, {&OiSettings::PARAM_K, 'K'}, {&OiSettings::PARAM_A, 'A'}};
    std::vector<std::string> differences;
    for (const auto& [operands, bank] : banks) {
        for (int slot = 0; slot < kOperandCount; ++slot) {
            const OiOperand& x = (a.*operands)[slot];
            const OiOperand& y = (b.*operands)[slot];
            // A slot differs when its source type, its channel number or its constant differs.
            if (x.CH_TYPE != y.CH_TYPE || x.CH_NO != y.CH_NO || x.CONST != y.CONST)
                differences.push_back(bank + std::to_string(slot));
        }
    }
    return differences;
}

TEST_F(AnalogPageTest, SwitchingTheFunctionAndBackShowsTheFunctionsDefaults) {
    OiSettings& stored = working_->CFG_OI[0];
    stored.TYPE = OiType::Add;
    for (OiOperand& x : stored.PARAM_X)
        x = {OperandSource::Oi, 5, 0};
    for (OiOperand& k : stored.PARAM_K)
        k = {OperandSource::Const, 0, 3.5};
    // Starts as a copy of stored, so that any field the fresh page does not write stays equal to
    // stored.
    OiSettings defaults = stored;
    {
        std::unique_ptr<CSubDialogChild> fresh(CreateOiFunctionPage(OiType::Add, nullptr));
        // A fresh Add page loaded with no settings, saved to capture its default operands. The
        // ASSERT makes sure they differ from the stored ones, or the later check would prove
        // nothing.
        fresh->Load(nullptr);
        fresh->Save(defaults);
    }
    ASSERT_FALSE(OperandDifferences(defaults, stored).empty());

    CDlgChannel dialog(*working_, nullptr);
    COiPage& page = *dialog.OiPage();
    OiSettings shown = stored;
    // The shown page first holds the stored operands.
    page.FunctionPage()->Save(shown);
    EXPECT_EQ(OperandDifferences(shown, stored), std::vector<std::string>());

    // The combo index equals the OiType value. Switching away and back rebuilds the Add page with
    // its defaults instead of the stored operands.
    page.Function()->setCurrentIndex(static_cast<int>(OiType::Mul));
    page.Function()->setCurrentIndex(static_cast<int>(OiType::Add));
    shown = stored;
    page.FunctionPage()->Save(shown);
    EXPECT_EQ(OperandDifferences(shown, defaults), std::vector<std::string>());

    page.Function()->setCurrentIndex(static_cast<int>(OiType::Sqrt));
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->CFG_OI[0].TYPE, OiType::Sqrt);
}

// Leaving an OI channel runs the field checks before the zone order rules, like the AI page. The
// empty zone 2 delay is reported even though zone 1 over zone 2 is also broken. Only after both
// are repaired does SelectEntry succeed and store the count and the delay in the edited copy.
TEST_F(AnalogPageTest, OiPageChecksItsZonesButNotTheScaleOrRangeRules) {
    CDlgChannel dialog(*working_, nullptr);
    COiPage& page = *dialog.OiPage();
    CZoneArea& zones = *page.Zones();
    ChoosePartitions(zones, 2);
    Retype(zones.Upper(0), QStringLiteral("25"));
    Retype(zones.Delay(1), QString());
    PromptRecorder prompts;
    EXPECT_FALSE(page.SelectEntry(4));
    EXPECT_EQ(prompts.Last(), QStringLiteral("Setting error: Zone2 Time"));
    Retype(zones.Delay(1), QStringLiteral("999"));
    EXPECT_FALSE(page.SelectEntry(4));
    EXPECT_EQ(prompts.Last(),
              QStringLiteral("Setting error: Zone1 Upper limit >= Zone2 Lower limit"));
    Retype(zones.Upper(0), QStringLiteral("20"));
    ASSERT_TRUE(page.SelectEntry(4));
    EXPECT_EQ(dialog.Edited().ALARM.OI[0].NUM, 2);
    EXPECT_EQ(dialog.Edited().ALARM.OI[0].ZONE[1].DELAY, 999u);
}

// The alarm button on the OI page edits the shown OI channel 4. Two stored partitions enable zone
// 2's trigger but not zone 3's. The same zone on AI channel 4 and on OI channel 1 stays untouched.
TEST_F(AnalogPageTest, OiAlarmButtonEditsTheShownOiChannel) {
    working_->ALARM.OI[3].NUM = 2;
    CDlgChannel dialog(*working_, nullptr);
    COiPage& page = *dialog.OiPage();
    ASSERT_TRUE(page.SelectEntry(3));
    WhenModal([](QWidget* modal) {
        CDlgAlarmZone* zone = AlarmDialog(modal);
        EXPECT_TRUE(zone->Trigger(1)->isEnabled());
        EXPECT_FALSE(zone->Trigger(2)->isEnabled());
        zone->Trigger(1)->click();
        ClickOk(*zone);
    });
    page.Zones()->AlarmButton()->click();
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.OI[3].ZONE[1].TRIG, OnOff::Enable);
    EXPECT_EQ(working_->ALARM.AI[3].ZONE[1].TRIG, OnOff::Disable);
    EXPECT_EQ(working_->ALARM.OI[0].ZONE[1].TRIG, OnOff::Disable);
}

TEST_F(AnalogPageTest, OiPageReportsTheFunctionPagesFailure) {
    // Every K constant set to 5.0, so K1 equals K2 and the Sca function page refuses to let the
    // channel be left.
    working_->CFG_OI[0].TYPE = OiType::Sca;
    for (OiOperand& k : working_->CFG_OI[0].PARAM_K)
        k = {OperandSource::Const, 0, 5.0};
    CDlgChannel dialog(*working_, nullptr);
    PromptRecorder prompts;
    EXPECT_FALSE(dialog.OiPage()->SelectEntry(1));
    // The function page's own message, which carries no "Setting error" prefix.
    EXPECT_EQ(prompts.Last(), QStringLiteral("K1 = K2"));
}

// With two partitions, the zone fields of unused zones are left out. The used zones are listed
// from the highest down, each as upper, delay, name and lower where it exists, followed by the
// alarm button.
TEST_F(AnalogPageTest, FocusSkipsHiddenAndDisabledFieldsAndEntersTheFunctionPage) {
    working_->ALARM.AI[0].NUM = 2;
    working_->CFG_OI[0].TYPE = OiType::Sqrt;
    CDlgChannel dialog(*working_, nullptr);
    CAiPage& ai = *dialog.AiPage();
    CZoneArea& zones = *ai.Zones();
    std::vector<QWidget*> order;
    ai.AppendFocusOrder(order);
    const std::vector<QWidget*> expected{ai.List(),      ai.Name(),          ai.Comment(),
                                         ai.Zero(),      ai.Span(),          ai.Place(),
                                         ai.Unit(),      ai.RangeLimit(),    zones.PartitionList(),
                                         zones.Upper(1), zones.Delay(1),     zones.Name(1),
                                         zones.Lower(1), zones.Upper(0),     zones.Delay(0),
                                         zones.Name(0),  zones.AlarmButton()};
    EXPECT_EQ(order, expected);

    // The OI tab is made current so that its widgets count as shown for the focus order.
    dialog.Tabs()->setCurrentWidget(dialog.OiPage());
    COiPage& oi = *dialog.OiPage();
    order.clear();
    oi.AppendFocusOrder(order);
    const auto function = std::find(order.begin(), order.end(), oi.Function());
    ASSERT_NE(function, order.end());
    ASSERT_NE(function + 1, order.end());
    // The widget after the function combo lies inside the function page, so focus enters that page
    // before moving on.
    EXPECT_TRUE(oi.FunctionPage()->isAncestorOf(*(function + 1)));
    EXPECT_EQ(order.back(), oi.Zones()->AlarmButton());
}

}  // namespace
}  // namespace vantrel
