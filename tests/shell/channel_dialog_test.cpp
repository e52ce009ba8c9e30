/*
 * Exercises CDlgChannel against a default working copy of the settings: DI and DO page edits reach
 * that copy only when the dialog is accepted, and a rejected dialog leaves it unchanged. The
 * second test checks that an invalid ON delay keeps the DI page on its channel and raises an error
 * prompt. It also checks that the reset mask chosen in the modal reset dialog is stored with one
 * bit per OI.
 */
#include <gtest/gtest.h>

#include <QCheckBox>

#include "shell/dlg_channel.h"
#include "shell/dlg_setting.h"
#include "shell/input_number.h"
#include "shell/input_string.h"
#include "shell/language.h"
#include "shell/settings_copy.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

using test::PromptRecorder;
using test::WhenModal;

class ChannelDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { SetDefaults(*working_); }
    std::unique_ptr<RecorderSettings> working_ = std::make_unique<RecorderSettings>();
};

TEST_F(ChannelDialogTest, CancelLeavesTheWorkingCopyAndOkCopiesBack) {
    // A copy taken before any edit is the reference showing that reject changed nothing, even
    // after an entry switch.
    auto before = std::make_unique<RecorderSettings>();
    CopySettings(*before, *working_);
    {
        CDlgChannel dialog(*working_, nullptr);
        dialog.DiPage()->Name()->setText(QStringLiteral("pump"));
        ASSERT_TRUE(dialog.DiPage()->SelectEntry(1));
        dialog.reject();
    }
    EXPECT_TRUE(SameSettings(*before, *working_));
    {
        CDlgChannel dialog(*working_, nullptr);
        dialog.DiPage()->Name()->setText(QStringLiteral("pump"));
        dialog.DoPage()->Comment()->setText(QStringLiteral("valve"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_STREQ(working_->CFG_DI[0].NAME, "pump");
    EXPECT_STREQ(working_->CFG_DO[0].COMMENT, "valve");
}

TEST_F(ChannelDialogTest, InvalidDelayKeepsTheChannelAndResetMaskIsEditedByItsDialog) {
    // English is selected so that the prompt and the button caption match the English strings; the
    // last line restores Japanese for later tests.
    SetLanguage(QStringLiteral("en"));
    CDlgChannel dialog(*working_, nullptr);
    CSwitchPage& di = *dialog.DiPage();
    di.State(1).delay->setText(QString());
    PromptRecorder prompts;
    EXPECT_FALSE(di.SelectEntry(1));
    EXPECT_EQ(prompts.Last(), QStringLiteral("Setting error: ON Delay time"));
    di.State(1).delay->setText(QStringLiteral("15"));

    // WhenModal runs this on the reset dialog once the button opens it. Boxes count from 0 while
    // their captions count from 1, so box 15 reads OI16; checking boxes 2 and 15 sets bits 2 and
    // 15.
    WhenModal([](QWidget* modal) {
        auto* reset = static_cast<CDlgResetOi*>(modal);
        EXPECT_EQ(reset->Box(15)->text(), QStringLiteral("OI16"));
        reset->Box(2)->setChecked(true);
        reset->Box(15)->setChecked(true);
        reset->accept();
    });
    for (QPushButton* button : di.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Reset function value")) {
            button->click();
            break;
        }
    }
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(working_->ALARM.DI[0][1].DELAY, 15u);
    EXPECT_EQ(working_->ALARM.DI[0][1].RESET_OI, (1u << 2) | (1u << 15));
    SetLanguage(QStringLiteral("ja"));
}

}  // namespace
}  // namespace vantrel
