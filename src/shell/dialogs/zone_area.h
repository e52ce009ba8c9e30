#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "config/recorder_settings.h"

namespace vantrel {

class CControlSet;
class CInputButton;
class CInputNumberFloat;
class CInputNumberUint;
class CInputString;
class CSelectCombo;
struct Text;

// The zone part of the AI and OI pages: "Partitions", and per zone from "Zone5" at the top to
// "Zone1" at the bottom its delay, name and limits ("Zone5" has no upper limit, "Zone1" no lower
// limit), and the button that opens the alarm zone setting dialog. Zone indexes are 0-based from
// the lowest zone, as in AlarmSettings.
class CZoneArea : public QWidget {
  public:
    // The field messages, looked up by their ai_msg numbers in the page's table.
    using MessageOf = const Text& (*)(int aiIndex);
    // The alarm block of the channel the page shows, in the channel dialog's copy.
    using AlarmOf = std::function<AlarmSettings&()>;

    // Registers the fields in `controls` in the order of the message table.
    CZoneArea(CControlSet& controls, MessageOf message, AlarmOf alarm, QWidget* parent);

    // NUM and the zones' DELAY, NAME, U and L; the alarm dialog edits the rest.
    void Load(const AlarmSettings& alarm);
    void Save(AlarmSettings& alarm) const;

    int Partitions() const;

    CSelectCombo* PartitionList() const { return partitions_; }
    CInputNumberUint* Delay(int zone) const { return zones_[zone].delay; }
    CInputString* Name(int zone) const { return zones_[zone].name; }
    CInputNumberFloat* Upper(int zone) const { return zones_[zone].upper; }  // none for Zone5
    CInputNumberFloat* Lower(int zone) const { return zones_[zone].lower; }  // none for Zone1
    CInputButton* AlarmButton() const { return alarmButton_; }

  private:
    struct ZoneFields {
        CInputNumberUint* delay = nullptr;
        CInputString* name = nullptr;
        CInputNumberFloat* upper = nullptr;
        CInputNumberFloat* lower = nullptr;
    };

    void Refresh();
    void OpenAlarmDialog();

    MessageOf message_;
    AlarmOf alarm_;
    CSelectCombo* partitions_;
    std::array<ZoneFields, kZoneCount> zones_{};
    CInputButton* alarmButton_;
    // A stored NUM the list does not offer (1): the list shows no item and the count is kept
    // until the user chooses one.
    int unlisted_ = 0;
};

// A whole AI or OI channel on a page's clipboard: its settings and its alarm block.
template <typename Channel>
struct AnalogClip {
    Channel channel{};
    AlarmSettings alarm{};

    void Copy(const Channel& fromChannel, const AlarmSettings& fromAlarm) {
        channel = fromChannel;
        alarm = fromAlarm;
    }
    void Paste(Channel& toChannel, AlarmSettings& toAlarm) const {
        toChannel = channel;
        toAlarm = alarm;
    }
};

}  // namespace vantrel
