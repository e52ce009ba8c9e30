#include "mqtt_broker.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "loopback.h"

namespace vantrel::test {
namespace {

constexpr const char* kMosquitto = "/usr/sbin/mosquitto";
// A broker that does not listen within this time is not going to.
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStartPoll = std::chrono::milliseconds(20);
// A broker saving a long queue at SIGTERM takes its time; one that has not ended by then hangs.
constexpr auto kStopLimit = std::chrono::seconds(30);

// A broker started by root drops to the user "mosquitto", who may not write the test's
// folder: it stays the user who runs the test.
std::string UserName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "root";
}

}  // namespace

CMqttBroker::CMqttBroker(std::string folder, int32_t port)
    : folder_(std::move(folder)), port_(port) {
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
}

CMqttBroker::~CMqttBroker() {
    Kill();
}

bool CMqttBroker::Start() {
    const std::string config = folder_ + "mosquitto.conf";
    std::ofstream(config) << "listener " << port_ << " 127.0.0.1\n"
                          << "allow_anonymous true\n"
                          << "user " << UserName() << "\n"
                          << "persistence true\n"
                          << "persistence_location " << folder_ << "\n"
                          << "autosave_on_changes true\n"
                          << "autosave_interval 1\n"
                          << "log_dest file " << folder_ << "mosquitto.log\n";
    process_ = std::make_unique<CChildProcess>(kMosquitto, std::vector<std::string>{"-c", config},
                                               folder_ + "mosquitto.err");
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (process_->Running() && std::chrono::steady_clock::now() < limit) {
        if (AcceptsOnLoopback(port_)) {
            return true;
        }
        std::this_thread::sleep_for(kStartPoll);
    }
    return false;
}

bool CMqttBroker::WaitSessionsSaved() const {
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!std::filesystem::exists(folder_ + "mosquitto.db")) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(kStartPoll);
    }
    return true;
}

bool CMqttBroker::Stop() {
    return End(SIGTERM);
}

void CMqttBroker::Kill() {
    End(SIGKILL);
}

bool CMqttBroker::End(int signal) {
    bool ended = true;
    if (process_ && process_->Running()) {
        process_->Signal(signal);
        ended = process_->Wait(kStopLimit) >= 0;
    }
    process_.reset();
    return ended;
}

}  // namespace vantrel::test
