/*
 * Tests the channel dialog as a whole: its four tabs, and a round trip of edits on every page.
 * Cancel must leave the working settings equal to a snapshot taken before. OK must write each edit
 * to the right channel, with results that pass ValidateSettings. A DI test shows that an empty
 * delay blocks leaving the channel, and that the reset-function mask is edited through its own
 * dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>

#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/dialogs/ai_page.h"
#include "shell/dialogs/dlg_channel.h"
#include "shell/dialogs/dlg_mask_bits.h"
#include "shell/dialogs/dlg_setting.h"
#include "shell/dialogs/oi_page.h"
#include "shell/dialogs/settings_copy.h"
#include "shell/dialogs/zone_area.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

using test::PromptRecorder;
using test::WhenModal;

// When no item matches, findText gives -1 and the combo is left with no selection.
void ChooseText(QComboBox& list, const QString& text) {
    list.setCurrentIndex(list.findText(text));
}

class ChannelDialogTest : public ::testing::Test {
  protected:
    // Every test starts from the default settings.
    void SetUp() override { SetDefaults(*working_); }
    std::unique_ptr<RecorderSettings> working_ = std::make_unique<RecorderSettings>();
};

// Edits one field on each of the four pages, leaving every page on its second channel.
void EditEveryPage(CDlgChannel& dialog) {
    ASSERT_TRUE(dialog.AiPage()->SelectEntry(1));
    dialog.AiPage()->Name()->setText(QStringLiteral("flow"));
    ChooseText(*dialog.AiPage()->Zones()->PartitionList(), QStringLiteral("2"));
    dialog.AiPage()->Zones()->Upper(0)->setText(QStringLiteral("12.5"));
    // The DI and DO pages are never switched to another channel, so these edits land in their
    // index-0 channels.
    dialog.DiPage()->Name()->setText(QStringLiteral("pump"));
    ASSERT_TRUE(dialog.OiPage()->SelectEntry(1));
    dialog.OiPage()->Unit()->setText(QStringLiteral("m3/h"));
    dialog.OiPage()->Zones()->Delay(0)->setText(QStringLiteral("15"));
    dialog.DoPage()->Comment()->setText(QStringLiteral("valve"));
}

TEST_F(ChannelDialogTest, CancelLeavesTheWorkingCopyAndOkCopiesBack) {
    // Snapshot taken before any dialog exists, compared after the cancelled one.
    auto before = std::make_unique<RecorderSettings>();
    CopySettings(*before, *working_);
    {
        CDlgChannel dialog(*working_, nullptr);
        const CSelectTab& tabs = *dialog.Tabs();
        ASSERT_EQ(tabs.count(), 4);
        EXPECT_EQ(QStringList({tabs.tabText(0), tabs.tabText(1), tabs.tabText(2), tabs.tabText(3)}),
                  QStringList({QStringLiteral("AI"), QStringLiteral("DI"), QStringLiteral("OI"),
                               QStringLiteral("DO")}));
        EditEveryPage(dialog);
        dialog.reject();
    }
    EXPECT_TRUE(SameSettings(*before, *working_));
    {
        CDlgChannel dialog(*working_, nullptr);
        EditEveryPage(dialog);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_STREQ(working_->CFG_AI[1].NAME, "flow");
    EXPECT_EQ(working_->ALARM.AI[1].NUM, 2);
    EXPECT_EQ(working_->ALARM.AI[1].ZONE[0].U, 12.5);
    EXPECT_STREQ(working_->CFG_DI[0].NAME, "pump");
    EXPECT_STREQ(working_->CFG_OI[1].UNIT, "m3/h");
    EXPECT_EQ(working_->ALARM.OI[1].ZONE[0].DELAY, 15u);
    EXPECT_STREQ(working_->CFG_DO[0].COMMENT, "valve");
    // A channel that was not edited keeps its default name.
    EXPECT_STREQ(working_->CFG_AI[0].NAME, "AI1");
    EXPECT_TRUE(ValidateSettings(*working_));
}

TEST_F(ChannelDialogTest, InvalidDelayKeepsTheChannelAndResetMaskIsEditedByItsDialog) {
    // English makes the prompt and the button caption match the literals below. "ja" is set again
    // at the end of the test.
    SetLanguage(QStringLiteral("en"));
    CDlgChannel dialog(*working_, nullptr);
    CSwitchPage& di = *dialog.DiPage();
    // The emptied delay makes SelectEntry fail with the ON delay message. A valid delay must be
    // restored before the dialog can be accepted.
    di.State(1).delay->setText(QString());
    PromptRecorder prompts;
    EXPECT_FALSE(di.SelectEntry(1));
    EXPECT_EQ(prompts.Last(), QStringLiteral("Setting error: ON Delay time"));
    di.State(1).delay->setText(QStringLiteral("15"));

    WhenModal([](QWidget* modal) {
        auto* reset = static_cast<CDlgMaskBits*>(modal);
        EXPECT_EQ(reset->Box(15)->text(), QStringLiteral("OI16"));
        reset->Box(2)->setChecked(true);
        reset->Box(15)->setChecked(true);
        reset->accept();
    });
    // The reset mask button is found by its English caption, and the handler registered above
    // drives the dialog it opens.
    for (QPushButton* button : di.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Reset function value")) {
            button->click();
            break;
        }
    }
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.DI[0][1].DELAY, 15u);
    // Boxes 2 and 15 checked in the reset dialog become bits 2 and 15.
    EXPECT_EQ(working_->ALARM.DI[0][1].RESET_OI, (1u << 2) | (1u << 15));
    SetLanguage(QStringLiteral("ja"));
}

}  // namespace
}  // namespace vantrel
