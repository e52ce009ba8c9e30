/*
 * Opens a report dialog on default settings with two stored offsets changed, and checks what the
 * start lists show. It then edits one start, the first title and the first channel's error mode,
 * source and fixed text, accepts, and checks the values written back.
 */
#include <gtest/gtest.h>

#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/dialogs/dlg_report.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

TEST(ReportDialog, StartListsTitlesAndErrorModeFields) {
    auto working = std::make_unique<RecorderSettings>();
    SetDefaults(*working);
    // MON.OFFSET 27 is expected to show as "28" in Start(1).
    working->CFG_REP.COM.DAY.OFFSET = 30;  // beyond the 24 hours: the first item
    working->CFG_REP.COM.MON.OFFSET = 27;
    CDlgReport dialog(*working, nullptr);
    EXPECT_EQ(dialog.Basic()->Start(0)->count(), 12);
    EXPECT_EQ(dialog.Basic()->Start(1)->count(), 28);
    EXPECT_EQ(dialog.Basic()->Start(1)->currentText(), QStringLiteral("28"));
    // DAY.OFFSET belongs to Start(2), which is shown on its first item.
    EXPECT_EQ(dialog.Basic()->Start(2)->currentIndex(), 0);
    // Index 5 is saved as DAY.OFFSET 5.
    dialog.Basic()->Start(2)->setCurrentIndex(5);
    dialog.Basic()->Title(0)->setText(QString::fromUtf8("年間集計"));

    CReportChannelPage& channels = *dialog.Channels();
    // Choosing FixChar enables the fixed-text field and disables the fixed-value field.
    channels.ErrorMode()->Select(static_cast<int>(ErrorMode::FixChar));
    EXPECT_TRUE(channels.FixChar()->isEnabled());
    EXPECT_FALSE(channels.FixValue()->isEnabled());
    test::TypeText(channels.FixChar(), QStringLiteral("no data here"));
    // The field keeps only the first eight characters, "no data ", trailing space included.
    EXPECT_EQ(channels.FixChar()->text(), QStringLiteral("no data "));
    channels.Type()->Select(static_cast<int>(ReportSource::Oi));

    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working->CFG_REP.COM.DAY.OFFSET, 5);
    // Title(0) is saved into the year title.
    EXPECT_STREQ(working->CFG_REP.COM.YEAR.TITLE, "年間集計");
    EXPECT_EQ(working->CFG_REP.CH[0].ERROR_MODE, ErrorMode::FixChar);
    EXPECT_EQ(working->CFG_REP.CH[0].CH_TYPE, ReportSource::Oi);
    EXPECT_STREQ(working->CFG_REP.CH[0].FIXCHAR, "no data ");
}

}  // namespace
}  // namespace vantrel
