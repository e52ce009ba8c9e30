/*
 * Declares the "AI" page of the channel dialog, a CTabDialog that shows one AI channel at a time.
 * LoadEntry and SaveEntry move one entry between the widgets and the settings it was given.
 * CheckRules returns a rule text, and CopyEntry and PasteEntry carry one entry to another. The
 * private helpers keep the pre and post range-limit fields in step with the range checkbox.
 */
#pragma once

#include "shell/controls/tab_dialog.h"
#include "shell/dialogs/zone_area.h"

class QCheckBox;

namespace vantrel {

class CInputNumberFloat;
class CInputNumberFloatApp;
class CInputString;

// "AI" page of the channel dialog: CFG_AI and the zone limits of ALARM.AI, one channel at a time.
class CAiPage : public CTabDialog {
  public:
    CAiPage(RecorderSettings& settings, QWidget* parent);

    CInputString* Name() const { return name_; }
    CInputString* Comment() const { return comment_; }
    CInputNumberFloat* Span() const { return span_; }
    CInputNumberFloat* Zero() const { return zero_; }
    CSelectCombo* Place() const { return place_; }
    CInputString* Unit() const { return unit_; }
    QCheckBox* RangeLimit() const { return range_; }
    CInputNumberFloatApp* PreUpper() const { return preUpper_; }
    CInputNumberFloatApp* PreLower() const { return preLower_; }
    CInputNumberFloatApp* PostUpper() const { return postUpper_; }
    CInputNumberFloatApp* PostLower() const { return postLower_; }
    CInputNumberFloat* Gain() const { return gain_; }
    CZoneArea* Zones() const { return zones_; }

  protected:
    void LoadEntry(int entry) override;
    void SaveEntry(int entry) override;
    QString CheckRules() const override;
    void CopyEntry(int entry) override;
    void PasteEntry(int entry) override;

  private:
    // The range limit rules on the texts as typed; true while the range limit is off.
    bool PreHolds() const;
    bool PostHolds() const;
    void RecheckRange();
    void RefreshRange();
    // Writes the current fields into the AiSettings and AlarmSettings the caller passes, and
    // leaves the page's own state untouched.
    void SaveFields(AiSettings& ai, AlarmSettings& alarm) const;

    // A reference to the settings passed in. In the channel dialog this is the dialog's copy, so
    // edits reach the working settings only when OK succeeds.
    RecorderSettings& settings_;
    AnalogClip<AiSettings> clip_;
    CInputString* name_;
    CInputString* comment_;
    CInputNumberFloat* span_;
    CInputNumberFloat* zero_;
    CSelectCombo* place_;
    CInputString* unit_;
    QCheckBox* range_;
    CInputNumberFloatApp* preUpper_;
    CInputNumberFloatApp* preLower_;
    CInputNumberFloatApp* postUpper_;
    CInputNumberFloatApp* postLower_;
    CInputNumberFloat* gain_;
    CZoneArea* zones_;
};

}  // namespace vantrel
