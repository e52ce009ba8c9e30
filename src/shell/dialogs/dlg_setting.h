#pragma once

#include <memory>

#include "config/recorder_settings.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

class CConfigBase;
class CInputButton;

// The settings dialog: holds the working copy of the settings and opens the dialogs that edit
// it. OK leaves the copy for the caller to save; Cancel asks before discarding changes.
class CDlgSetting : public CNormalDialog {
  public:
    CDlgSetting(CConfigBase& config, QWidget* parent);
    ~CDlgSetting() override;

    RecorderSettings& Copy() { return *copy_; }
    // Whether the working copy differs from the published record (check values recomputed).
    bool Changed();

    void reject() override;

    // The button that opens the HTTP settings.
    CInputButton* HttpButton() const { return http_; }

  private:
    void OpenConnection();
    void OpenChannel();
    void OpenTrend();
    void OpenReport();
    void OpenHttp();

    CConfigBase& config_;
    std::unique_ptr<RecorderSettings> copy_;
    CInputButton* connection_;
    CInputButton* channel_;
    CInputButton* trend_;
    CInputButton* report_;
    CInputButton* http_;
};

}  // namespace vantrel
