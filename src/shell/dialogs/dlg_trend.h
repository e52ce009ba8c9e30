/*
 * Declares the trend dialog and its two tabs. The basic tab is a form page over a RecorderSettings
 * held by reference, written back in Store. The pen tab is a tab dialog that loads, saves, checks,
 * copies and pastes one entry at a time through its overrides, against the same settings.
 * CDlgTrend is a copy dialog built over the working settings that holds both pages. The public
 * accessors hand out the inner controls.
 */
#pragma once

#include <vector>

#include "shell/controls/tab_dialog.h"
#include "shell/dialogs/copy_dialog.h"

namespace vantrel {

class CColorSelect;
class CInputNumberFloat;
class CInputNumberUint;

// "Basic" tab of the trend dialog: CFG_REC.
class CTrendBasicPage : public CFormPage {
  public:
    CTrendBasicPage(RecorderSettings& settings, QWidget* parent);

    CSelectCombo* AutoStart() const { return autoStart_; }
    CSelectCombo* Speed() const { return speed_; }
    CSelectCombo* Mode() const { return mode_; }
    CInputNumberUint* Samples() const { return samples_; }
    CSelectCombo* Interval() const { return interval_; }
    CSelectCombo* Hour() const { return hour_; }
    CSelectCombo* Week() const { return week_; }

  protected:
    void Store() override;

  private:
    void FillIntervals(FileSpan keep);
    void Refresh();

    // Held by reference, so the settings object must outlive the page.
    RecorderSettings& settings_;
    CSelectCombo* autoStart_;
    CSelectCombo* speed_;
    CSelectCombo* mode_;
    CInputNumberUint* samples_;
    CSelectCombo* interval_;
    CSelectCombo* hour_;
    CSelectCombo* week_;
    CSelectCombo* trigMode_;
    CInputNumberUint* pre_;
    CInputNumberUint* post_;
    // Filled by FillIntervals, which takes the span to keep as its argument.
    std::vector<FileSpan> intervals_;
};

// "PEN" tab: the 16 pens.
class CTrendPenPage : public CTabDialog {
  public:
    CTrendPenPage(RecorderSettings& settings, QWidget* parent);

    CSelectCombo* Type() const { return type_; }
    CSelectCombo* Channel() const { return channel_; }
    CInputNumberFloat* Upper() const { return upper_; }
    CInputNumberFloat* Lower() const { return lower_; }

  protected:
    void LoadEntry(int entry) override;
    void SaveEntry(int entry) override;
    QString CheckRules() const override;
    void CopyEntry(int entry) override;
    void PasteEntry(int entry) override;

  private:
    void Refresh();

    // Held by reference like the basic page's, so the settings object must outlive the page too.
    RecorderSettings& settings_;
    // Value-initialized with {} and filled only through CopyEntry.
    PenSettings clip_{};
    CSelectCombo* type_;
    CSelectCombo* channel_;
    CColorSelect* color_;
    CInputNumberFloat* upper_;
    CInputNumberFloat* lower_;
};

class CDlgTrend : public CCopyDialog {
  public:
    CDlgTrend(RecorderSettings& working, QWidget* parent);
    CTrendBasicPage* Basic() const { return basic_; }
    CTrendPenPage* Pens() const { return pens_; }

  private:
    CTrendBasicPage* basic_;
    CTrendPenPage* pens_;
};

}  // namespace vantrel
