/*
 * Runs the application object's start-up and shutdown. InitInstance takes the data-folder instance
 * lock before anything else, loads the configuration, reads the language and then creates the tray
 * window. ExitInstance undoes this in reverse, and the destructor calls it as well.
 */
#include "shell/tray/vantrel_app.h"

#include "config/config_base.h"
#include "shell/controls/language.h"
#include "shell/controls/prompts.h"
#include "shell/controls/shell_text.h"
#include "storage/trace.h"

namespace vantrel {

CVantrelApp::CVantrelApp(CConfigBase& config, TrayOptions options)
    : config_(config), options_(std::move(options)) {}

CVantrelApp::~CVantrelApp() {
    ExitInstance();
}

bool CVantrelApp::InitInstance() {
    // Before anything reads or writes the data folder: a second instance leaves it alone.
    if (!instance_.TryAcquire()) {
        if (instance_.Failure() == InstanceLockFailure::HeldElsewhere) {
            Prompt(nullptr, PromptKind::Warning, kAlreadyStarted);
        } else {
            Prompt(nullptr, PromptKind::Error,
                   QStringLiteral("Vantrel cannot use its data folder (%1).")
                       .arg(QString::fromLatin1(to_string(instance_.Failure()))));
        }
        return false;
    }
    const ConfigLoadResult loaded = config_.Load();
    // An invalid configuration is traced and reported but does not stop start-up; the tray window
    // is still created.
    if (loaded.status == ConfigLoadStatus::Invalid) {
        Trace("config.xml refused: %s", loaded.detail.c_str());
        Prompt(nullptr, PromptKind::Error,
               QString::fromUtf8(kConfigErrorMessage.data(),
                                 static_cast<qsizetype>(kConfigErrorMessage.size())));
    }
    // Read before the tray window exists, so its first menu already uses the stored language.
    LoadLanguage();
    trayWindow_ = std::make_unique<CVantrelTrayWnd>(config_, options_);
    return true;
}

void CVantrelApp::ExitInstance() {
    // The tray window, and with it the engine, goes before the lock is released, so another
    // instance cannot take the folder while this one still works in it.
    trayWindow_.reset();
    instance_.Release();
}

}  // namespace vantrel
