// The tray application: the recorder with its notification-area icon and settings dialogs.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/create_data_folder.h"
#include "app/daemon_options.h"
#include "app/https_setup.h"
#include "app/installed_html.h"
#include "app/web_access_settings.h"
#include "config/config_base.h"
#include "config/config_watch.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "io/unit_information.h"
#include "shell/tray/vantrel_app.h"
#include "storage/log.h"
#include "storage/trace.h"
#include "vantrel_version.h"

namespace vantrel {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNotStarted = 1;
constexpr std::string_view kUsage =
    "Usage: vantrel [--data DIR] [--trace] [--html DIR] [--tls-cert FILE --tls-key FILE]\n"
    "               [--listen ADDR] [--version]\n"
    "(vantreld --set-login USER sets the web login.)\n";

int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// Logoff and shutdown end the program with SIGTERM or SIGHUP where no session manager asks
// first; they quit the event loop so that the tray window stops the engine in order.
void QuitOnStopSignals(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

// Prints what --version or --help asks for; false when the command line asks neither.
bool AnswerQuestion(const DaemonOptions& options) {
    if (options.version) {
        std::printf("%.*s\n", static_cast<int>(kVersionText.size()), kVersionText.data());
    } else if (options.help) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    }
    return options.version || options.help;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    // Before Qt starts, so that --version and --help work without a display. A command line
    // with Qt's own options is read again below, once Qt has taken those out.
    {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        DaemonOptions early;
        std::string ignored;
        if (ParseDaemonOptions(arguments, early, ignored) && AnswerQuestion(early))
            return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    DaemonOptions options;
    std::string error;
    bool parsed = ParseDaemonOptions(views, options, error);
    if (parsed && options.setLogin) {
        parsed = false;
        error = "--set-login is an option of vantreld";
    }
    if (!parsed) {
        std::fprintf(stderr, "vantrel: %s\n%.*s", error.c_str(), static_cast<int>(kUsage.size()),
                     kUsage.data());
        return kExitUsage;
    }
    if (AnswerQuestion(options))
        return 0;
    SetTraceEcho(options.trace);
    if (!SetUpDataFolder(options.dataFolder))
        return kExitNotStarted;
    ClearUnitTable();

    CConfigBase config;
    CPosixClock clock;
    TrayOptions tray;
    HttpsStart https;
    std::string httpsError;
    if (!PrepareHttps(options, https, httpsError)) {
        const std::string message = "ERROR: " + httpsError;
        Log(message);
        std::fprintf(stderr, "vantrel: %s\n", message.c_str());
        return kExitNotStarted;
    }
    WebOptions web;
    std::string webError;
    if (!PrepareWebAccess(options, web, webError)) {
        const std::string message = "ERROR: " + webError;
        Log(message);
        std::fprintf(stderr, "vantrel: %s\n", message.c_str());
        return kExitNotStarted;
    }
    // A login set with vantreld --set-login while the tray runs reaches it through config.xml.
    const CConfigWatch watch(config);
    tray.https = https.tls != nullptr;
    tray.certificateFingerprint = https.fingerprint;
    const std::string htmlFolder =
        options.htmlFolder.empty() ? InstalledHtmlFolder() : options.htmlFolder;
    tray.makeEngine = [&config, &clock, &htmlFolder, &https, &web] {
        SamplingOptions sampling;
        sampling.web = web;
        sampling.web.htmlFolder = htmlFolder;
        sampling.web.tls = https.tls;
        sampling.web.hstsMaxAge = https.hstsMaxAge;
        return std::make_unique<CSampling>(config, clock, std::move(sampling));
    };
    // Before the tray starts the recorder: a stop signal arriving while it starts still ends
    // the program in order once the event loop runs.
    QuitOnStopSignals(&application);
    CVantrelApp app(config, std::move(tray));
    if (!app.InitInstance())
        return 0;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
