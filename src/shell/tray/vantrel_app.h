#pragma once

#include <memory>

#include "shell/tray/vantrel_tray_wnd.h"
#include "storage/instance_lock.h"

namespace vantrel {

class CConfigBase;

// The recorder's application object: one instance per data folder (shared with the headless
// recorder), the user's language and the tray window.
class CVantrelApp {
  public:
    CVantrelApp(CConfigBase& config, TrayOptions options);
    ~CVantrelApp();

    // Refuses a second instance ("Vantrel is already started."), loads the settings, reads the
    // language and creates the tray window. False: the program ends.
    bool InitInstance();
    // Destroys the tray window (stopping the engine) and releases the instance lock.
    void ExitInstance();

    CVantrelTrayWnd* TrayWindow() const { return trayWindow_.get(); }

  private:
    CConfigBase& config_;
    TrayOptions options_;
    std::unique_ptr<CVantrelTrayWnd> trayWindow_;
    CInstanceLock instance_;
};

}  // namespace vantrel
