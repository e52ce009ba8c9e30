// The fleet collector: stores the recorders' MQTT feed in PostgreSQL.

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/service_notify.h"
#include "app/vantrel_collect_options.h"
#include "collect/collect_log.h"
#include "collect/collector.h"
#include "vantrel_version.h"

namespace {

// Exit code for a command line that ParseCollectOptions refuses; the error and then the usage text
// go to stderr.
constexpr int kExitUsage = 2;

// SIGINT and SIGTERM clear it, and collector.Run is given it to watch. The assert keeps the
// handler's store free of locks.
std::atomic<bool> keepRunning{true};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Does nothing but the atomic store, which is all a signal handler may safely do here.
void RequestStop(int) {
    keepRunning.store(false);
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname gets one byte less than the buffer, and the zero-filled array keeps a terminator
    // even if the name is cut short. On failure the client id falls back to localhost.
    return gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    vantrel::CollectOptions options;
    std::string error;
    if (!vantrel::ParseCollectOptions(arguments, options, error)) {
        std::fprintf(stderr, "vantrel-collect: %s\n%s", error.c_str(),
                     std::string(vantrel::kCollectUsage).c_str());
        return kExitUsage;
    }
    if (options.version) {
        std::printf("%.*s\n", static_cast<int>(vantrel::kVersionText.size()),
                    vantrel::kVersionText.data());
        return 0;
    }
    if (options.help) {
        std::fputs(std::string(vantrel::kCollectUsage).c_str(), stdout);
        return 0;
    }
    // A broker or database that closes its socket must not end the collector.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // An empty --client-id becomes vantrel-collect-HOSTNAME, the default the usage text promises.
    const vantrel::CollectorSettings settings{
        options.mqtt, options.db, options.prefix, options.group,
        options.clientId.empty() ? "vantrel-collect-" + HostName() : options.clientId};
    // Chosen before the first log line, so that Start already goes to the journal.
    if (vantrel::StandardErrorIsJournal()) {
        vantrel::SetCollectLogToJournal();
    }
    vantrel::CollectLog(vantrel::LogPriority::Info, "Start, client id " + settings.clientId);
    vantrel::CCollector collector(settings, vantrel::CollectLog);
    collector.Run(keepRunning);
    vantrel::CollectLog(vantrel::LogPriority::Info, "Stop");
    return 0;
}
