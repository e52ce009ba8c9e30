// The headless recorder: the engine on the configured I/O units, without the tray window.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/create_data_folder.h"
#include "app/daemon_options.h"
#include "app/https_setup.h"
#include "app/installed_html.h"
#include "app/service_heartbeat.h"
#include "app/service_notify.h"
#include "app/set_login.h"
#include "app/web_access_settings.h"
#include "config/config_base.h"
#include "config/config_check.h"
#include "config/config_watch.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "storage/data_folder.h"
#include "storage/instance_lock.h"
#include "storage/log.h"
#include "storage/trace.h"
#include "storage/user_profile.h"
#include "vantrel_version.h"

namespace vantrel {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNotStarted = 1;
constexpr int kExitConfigRefused = 1;

// Tells a user who edits config.xml by hand whether the recorder would take it.
int CheckConfig(const DaemonOptions& options) {
    if (options.checkConfigFile.empty()) {
        SetDataFolder(options.dataFolder);
    }
    const ConfigCheckResult result = CheckConfigFile(options.checkConfigFile);
    const std::string name =
        options.checkConfigFile.empty() ? DataFolder() + "config.xml" : options.checkConfigFile;
    // A data folder without config.xml is how a recorder starts out; a file named on the
    // command line is one the user means to check.
    if (options.checkConfigFile.empty() && result.file == ConfigFileStatus::Absent) {
        std::printf("%s: not found; the recorder starts with the default settings\n", name.c_str());
        return 0;
    }
    if (!result.valid) {
        std::printf("%s: refused\n%s\n", name.c_str(), result.detail.Lines().c_str());
        return kExitConfigRefused;
    }
    if (result.detail.ignored.empty()) {
        std::printf("%s: valid\n", name.c_str());
    } else {
        std::printf("%s: valid; ignored: %s\n", name.c_str(), result.detail.ignored.c_str());
    }
    return 0;
}

// Blocks the stop signals in this thread and in every thread started after it, so that only
// the sigwait below receives them.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Waits for SIGINT or SIGTERM, telling a service manager that listens how the engine does.
void WaitForStopSignal(const sigset_t& stopSignals, const CSampling& engine) {
    const std::unique_ptr<CServiceNotify> notify = MakeServiceNotify();
    CServiceHeartbeat heartbeat(*notify);
    for (;;) {
        const std::chrono::milliseconds wait = heartbeat.NextObservation();
        if (wait.count() == 0) {
            int signal = 0;
            while (sigwait(&stopSignals, &signal) != 0) {
            }
            break;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        const timespec timeout{seconds.count(), std::chrono::nanoseconds(wait - seconds).count()};
        const int signal = sigtimedwait(&stopSignals, nullptr, &timeout);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        heartbeat.Observe({engine.Ticks(), engine.WebPort(), engine.WebListenFailure()});
    }
    notify->Stopping();
}

int Run(const DaemonOptions& options) {
    // A peer that closes its connection must not end the recorder.
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t stopSignals = BlockStopSignals();
    SetTraceEcho(options.trace);
    if (!SetUpDataFolder(options.dataFolder))
        return kExitNotStarted;
    const bool logEchoed = EchoLogToSystemLog();
    SetUserLanguage(LanguageFromCode(options.language.empty() ? ReadProfileLanguage(ProfilePath())
                                                              : options.language));

    CInstanceLock instance;
    if (!instance.TryAcquire()) {
        if (instance.Failure() == InstanceLockFailure::HeldElsewhere) {
            std::fputs("Vantrel is already started.\n", stderr);
        } else {
            std::fprintf(stderr, "Vantrel cannot use its data folder %s: %s\n",
                         DataFolder().c_str(), to_string(instance.Failure()));
        }
        return kExitNotStarted;
    }

    CConfigBase config;
    const ConfigLoadResult loaded = config.Load();
    // The refusal is a log line too, which an echo already passed on.
    if (loaded.status == ConfigLoadStatus::Invalid && !logEchoed) {
        std::fprintf(stderr, "%.*s (%s)\n", static_cast<int>(kConfigErrorMessage.size()),
                     kConfigErrorMessage.data(), loaded.detail.c_str());
    }

    Log("Start Vantrel");
    HttpsStart https;
    std::string httpsError;
    if (!PrepareHttps(options, https, httpsError)) {
        const std::string message = "ERROR: " + httpsError;
        Log(message);
        if (!logEchoed)
            std::fprintf(stderr, "%s\n", message.c_str());
        return kExitNotStarted;
    }
    SamplingOptions sampling;
    std::string webError;
    if (!PrepareWebAccess(options, sampling.web, webError)) {
        const std::string message = "ERROR: " + webError;
        Log(message);
        if (!logEchoed)
            std::fprintf(stderr, "%s\n", message.c_str());
        return kExitNotStarted;
    }
    // A login set with --set-login while the recorder runs reaches it through config.xml.
    const CConfigWatch watch(config);
    CPosixClock clock;
    sampling.web.tls = std::move(https.tls);
    sampling.web.hstsMaxAge = https.hstsMaxAge;
    sampling.web.htmlFolder =
        options.htmlFolder.empty() ? InstalledHtmlFolder() : options.htmlFolder;
    sampling.publishUrl = options.publishUrl;
    auto engine = std::make_unique<CSampling>(config, clock, std::move(sampling));

    WaitForStopSignal(stopSignals, *engine);
    Log("Close Vantrel");
    engine.reset();
    return 0;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    vantrel::DaemonOptions options;
    std::string error;
    if (!vantrel::ParseDaemonOptions(arguments, options, error)) {
        std::fprintf(stderr, "vantreld: %s\n%.*s", error.c_str(),
                     static_cast<int>(vantrel::kDaemonUsage.size()), vantrel::kDaemonUsage.data());
        return vantrel::kExitUsage;
    }
    if (options.help) {
        std::fwrite(vantrel::kDaemonUsage.data(), 1, vantrel::kDaemonUsage.size(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%.*s\n", static_cast<int>(vantrel::kVersionText.size()),
                    vantrel::kVersionText.data());
        return 0;
    }
    if (options.setLogin)
        return vantrel::SetLogin(options, STDIN_FILENO);
    return options.checkConfig ? vantrel::CheckConfig(options) : vantrel::Run(options);
}
