/*
 * Declares the report dialog's pieces: a basic page with three title and three start controls
 * indexed yearly, monthly, daily, a channel page whose one set of controls edits the current
 * channel entry and whose clip_ holds a copied entry, and CDlgReport, which adds both pages as
 * tabs. The accessors expose controls and pages to callers.
 */
#pragma once

#include <array>

#include "shell/controls/tab_dialog.h"
#include "shell/dialogs/copy_dialog.h"

class QCheckBox;

namespace vantrel {

class CInputNumberFloat;
class CInputString;

// "Basic" tab of the report dialog: page titles and start offsets.
class CReportBasicPage : public CFormPage {
  public:
    CReportBasicPage(RecorderSettings& settings, QWidget* parent);
    // page is used as an array index without a check, so it must be 0..2.
    CInputString* Title(int page) const { return titles_[page]; }
    CSelectCombo* Start(int page) const { return starts_[page]; }

  protected:
    void Store() override;

  private:
    RecorderSettings& settings_;
    std::array<CInputString*, 3> titles_{};  // yearly, monthly, daily
    std::array<CSelectCombo*, 3> starts_{};
};

// "CH" tab: the 16 report channels.
class CReportChannelPage : public CTabDialog {
  public:
    CReportChannelPage(RecorderSettings& settings, QWidget* parent);
    CSelectCombo* Type() const { return type_; }
    CSelectCombo* ErrorMode() const { return errorMode_; }
    CInputNumberFloat* FixValue() const { return fixValue_; }
    CInputString* FixChar() const { return fixChar_; }

  protected:
    void LoadEntry(int entry) override;
    void SaveEntry(int entry) override;
    void CopyEntry(int entry) override;
    void PasteEntry(int entry) override;

  private:
    void Refresh();

    RecorderSettings& settings_;
    // Value-initialized, so a paste before any copy writes a default entry.
    ReportChannelSettings clip_{};
    CSelectCombo* type_;
    CSelectCombo* channel_;
    CSelectCombo* modeMy_;
    CSelectCombo* modeD_;
    QCheckBox* band_;
    CInputNumberFloat* upper_;
    CInputNumberFloat* lower_;
    CSelectCombo* errorMode_;
    CInputNumberFloat* fixValue_;
    CInputString* fixChar_;
};

class CDlgReport : public CCopyDialog {
  public:
    CDlgReport(RecorderSettings& working, QWidget* parent);
    CReportBasicPage* Basic() const { return basic_; }
    CReportChannelPage* Channels() const { return channels_; }

  private:
    // Both pages are created in the constructor with the dialog as parent and are not reassigned
    // afterwards.
    CReportBasicPage* basic_;
    CReportChannelPage* channels_;
};

}  // namespace vantrel
