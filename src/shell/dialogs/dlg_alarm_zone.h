#pragma once

#include <array>

#include "config/recorder_settings.h"
#include "shell/controls/normal_dialog.h"

class QCheckBox;

namespace vantrel {

class CInputButton;
class CInputString;
class CSelectTab;

// "Alarm zone setting" of one AI or OI channel: per zone its alarm outputs, OI resets, trigger
// and the messages raised when the zone is entered from below ("Upper") or from above
// ("Lower"). Zones at or above `partitions` are disabled. Keeps its own copy and writes it into
// `alarm` on OK. Zone indexes are 0-based from the lowest zone.
class CDlgAlarmZone : public CNormalDialog {
  public:
    CDlgAlarmZone(AlarmSettings& alarm, int partitions, QWidget* parent);

    CSelectTab* Tabs() const { return tabs_; }
    CInputButton* OutputButton(int zone) const { return zones_[zone].output; }
    CInputButton* ResetButton(int zone) const { return zones_[zone].reset; }
    QCheckBox* Trigger(int zone) const { return zones_[zone].trigger; }
    CInputString* UpperMessage(int zone) const { return zones_[zone].upper; }  // none for Zone1
    CInputString* LowerMessage(int zone) const { return zones_[zone].lower; }  // none for Zone5

  protected:
    bool Store() override;

  private:
    struct ZoneFields {
        CInputButton* output = nullptr;
        CInputButton* reset = nullptr;
        QCheckBox* trigger = nullptr;
        CInputString* upper = nullptr;
        CInputString* lower = nullptr;
        uint32_t doMask = 0;
        uint32_t resetMask = 0;
    };

    QWidget* BasicTab(int partitions);
    QWidget* MessageTab(bool upper, int partitions);

    AlarmSettings& alarm_;
    CSelectTab* tabs_;
    std::array<ZoneFields, kZoneCount> zones_{};
};

}  // namespace vantrel
