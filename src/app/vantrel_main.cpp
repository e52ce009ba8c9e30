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
#include "config/config_base.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "io/unit_information.h"
#include "shell/tray/vantrel_app.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNotStarted = 1;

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

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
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
    const bool parsed = ParseDaemonOptions(views, options, error);
    if (!parsed)
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
    if (!parsed || options.help) {
        std::fputs("Usage: vantrel [--data DIR] [--trace] [--html DIR]\n",
                   parsed ? stdout : stderr);
        return parsed ? 0 : kExitUsage;
    }
    SetTraceEcho(options.trace);
    if (!SetUpDataFolder(options.dataFolder))
        return kExitNotStarted;
    ClearUnitTable();

    CConfigBase config;
    CPosixClock clock;
    TrayOptions tray;
    tray.makeEngine = [&config, &clock, &options] {
        SamplingOptions sampling;
        sampling.web.htmlFolder = options.htmlFolder;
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
