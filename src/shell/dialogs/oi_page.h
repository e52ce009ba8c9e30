#pragma once

#include "shell/controls/tab_dialog.h"
#include "shell/dialogs/zone_area.h"

namespace vantrel {

class CInputString;
class CSubDialogChild;
class CSubDialogParent;

// "OI" page of the channel dialog: CFG_OI with the function's own operand page, and the zone
// limits of ALARM.OI, one channel at a time.
class COiPage : public CTabDialog {
  public:
    COiPage(RecorderSettings& settings, QWidget* parent);

    CInputString* Name() const { return name_; }
    CInputString* Comment() const { return comment_; }
    CSelectCombo* Place() const { return place_; }
    CInputString* Unit() const { return unit_; }
    CSelectCombo* Function() const { return function_; }
    CSubDialogChild* FunctionPage() const;
    CZoneArea* Zones() const { return zones_; }

  protected:
    void LoadEntry(int entry) override;
    void SaveEntry(int entry) override;
    QString CheckRules() const override;
    void CopyEntry(int entry) override;
    void PasteEntry(int entry) override;

  private:
    // Hosts the page of `type`, loaded from `source` or with the function's defaults.
    void ShowFunction(OiType type, const OiSettings* source);
    void SaveFields(OiSettings& oi, AlarmSettings& alarm) const;

    RecorderSettings& settings_;
    AnalogClip<OiSettings> clip_;
    CInputString* name_;
    CInputString* comment_;
    CSelectCombo* place_;
    CInputString* unit_;
    CSelectCombo* function_;
    CSubDialogParent* functionHost_;
    CZoneArea* zones_;
};

}  // namespace vantrel
