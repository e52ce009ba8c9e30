/*
 * Tests the trend dialog on the fixture's working_ settings with English texts. It checks how the
 * basic page's mode, speed and interval lists decide which choices are offered and which fields
 * are enabled, and how the trigger labels read. It also checks that the pen page refuses to leave
 * an invalid pen, offers paste only after a copy, and leaves the settings untouched on reject.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "shell/controls/copy_paste.h"
#include "shell/controls/input_number.h"
#include "shell/controls/language.h"
#include "shell/dialogs/dlg_trend.h"
#include "shell/dialogs/settings_copy.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

using test::PromptRecorder;

using TrendDialogTest = test::EnglishSettingsTest;

// Every item of the list, in order.
QStringList Items(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

TEST_F(TrendDialogTest, IntervalsFollowTheStoringRateAndHourAndWeekFollowTheInterval) {
    CDlgTrend dialog(*working_, nullptr);
    CTrendBasicPage& basic = *dialog.Basic();
    basic.Mode()->Select(static_cast<int>(DivisionMode::Time));
    basic.Speed()->Select(static_cast<int>(RecordSpeed::Sec1));
    // A 1-second speed offers only hour-long intervals, and in Time mode neither the sample count
    // nor the hour is enabled.
    EXPECT_EQ(
        Items(*basic.Interval()),
        (QStringList{QStringLiteral("1hour"), QStringLiteral("6hour"), QStringLiteral("12hour")}));
    EXPECT_FALSE(basic.Samples()->isEnabled());
    EXPECT_FALSE(basic.Hour()->isEnabled());
    basic.Speed()->Select(static_cast<int>(RecordSpeed::Min1));
    // A 1-minute speed offers day and week intervals instead.
    EXPECT_EQ(Items(*basic.Interval()),
              (QStringList{QStringLiteral("1day"), QStringLiteral("1week")}));
    // Choosing "1week" enables both Hour and Week.
    basic.Interval()->setCurrentIndex(1);
    EXPECT_TRUE(basic.Hour()->isEnabled());
    EXPECT_TRUE(basic.Week()->isEnabled());
    // Samples mode enables the sample count and disables the interval and the week.
    basic.Mode()->Select(static_cast<int>(DivisionMode::Samples));
    EXPECT_TRUE(basic.Samples()->isEnabled());
    EXPECT_FALSE(basic.Interval()->isEnabled());
    EXPECT_FALSE(basic.Week()->isEnabled());

    // Time mode is chosen again so the 1-minute speed and the week interval are what accept saves.
    basic.Mode()->Select(static_cast<int>(DivisionMode::Time));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->CFG_REC.SPEED, RecordSpeed::Min1);
    EXPECT_EQ(working_->CFG_REC.TRANS, FileSpan::Week1);
    // The saved settings must also pass the full settings validation.
    EXPECT_TRUE(ValidateSettings(*working_));
}

TEST_F(TrendDialogTest, TriggerLabelsShowTheAcceptedRanges) {
    CDlgTrend dialog(*working_, nullptr);
    QStringList labels;
    for (const QLabel* label : dialog.Basic()->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Pre trigger samples (0-5000)")))
        << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Post trigger samples (1-5000)")));
}

TEST_F(TrendDialogTest, PenPageKeepsAnInvalidPenAndPastesOnlyAfterCopy) {
    auto before = std::make_unique<RecorderSettings>();
    // A snapshot taken before the dialog is built, compared after reject.
    CopySettings(*before, *working_);
    CDlgTrend dialog(*working_, nullptr);
    CTrendPenPage& pens = *dialog.Pens();
    CCopyPaste menu;
    pens.PrepareMenu(menu);
    EXPECT_TRUE(menu.CopyAction()->isEnabled());
    // Paste is disabled until something has been copied.
    EXPECT_FALSE(menu.PasteAction()->isEnabled());

    // An upper limit of 10 with a lower limit of 20 is invalid. Moving to pen 3 is refused, the
    // page stays on pen 0, and the prompt names the lower limit.
    pens.Upper()->setText(QStringLiteral("10"));
    pens.Lower()->setText(QStringLiteral("20"));
    PromptRecorder prompts;
    EXPECT_FALSE(pens.SelectEntry(3));
    EXPECT_EQ(pens.Current(), 0);
    EXPECT_EQ(prompts.Last(), QStringLiteral("Setting error: Lower limit"));
    pens.PrepareMenu(menu);
    // Copy is disabled while the current pen is invalid.
    EXPECT_FALSE(menu.CopyAction()->isEnabled());

    // A lower limit of 5 makes pen 0 valid, so it can be copied.
    pens.Lower()->setText(QStringLiteral("5"));
    pens.HandleCommand(kCommandCopy);
    pens.PrepareMenu(menu);
    EXPECT_TRUE(menu.PasteAction()->isEnabled());
    ASSERT_TRUE(pens.SelectEntry(3));
    // Pasting onto pen 3 gives it pen 0's limits, 10 and 5.
    pens.HandleCommand(kCommandPaste);
    EXPECT_EQ(pens.Upper()->Value(), 10.0);
    EXPECT_EQ(pens.Lower()->Value(), 5.0);

    dialog.reject();
    // Reject leaves working_ equal to the snapshot, including the edits made to pens 0 and 3.
    EXPECT_TRUE(SameSettings(*before, *working_));
}

}  // namespace
}  // namespace vantrel
