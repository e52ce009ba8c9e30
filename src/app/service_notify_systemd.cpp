// The service manager is systemd: notifications go to $NOTIFY_SOCKET, and standard error is a
// journal stream when $JOURNAL_STREAM names it.

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/service_notify.h"
#include "storage/log.h"

namespace vantrel {
namespace {

class CSystemdNotify : public CServiceNotify {
  public:
    CSystemdNotify() {
        uint64_t microseconds = 0;
        if (sd_watchdog_enabled(0, &microseconds) > 0) {
            // Twice per watchdog time, so that one late wake-up does not count as a hang.
            aliveInterval_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::microseconds(microseconds / 2));
        }
    }

    bool Listening() const override {
        const char* socket = std::getenv("NOTIFY_SOCKET");
        return socket != nullptr && socket[0] != '\0';
    }

    void Ready(std::string_view status) override {
        const std::string state = "READY=1\nSTATUS=" + std::string(status);
        sd_notify(0, state.c_str());
    }

    void Status(std::string_view status) override {
        const std::string state = "STATUS=" + std::string(status);
        sd_notify(0, state.c_str());
    }

    void Alive() override { sd_notify(0, "WATCHDOG=1"); }

    void Stopping() override { sd_notify(0, "STOPPING=1"); }

    std::chrono::milliseconds AliveInterval() const override { return aliveInterval_; }

  private:
    std::chrono::milliseconds aliveInterval_{0};
};

void EchoToJournal(std::string_view message) {
    const std::string line = SystemLogLine(message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

// $JOURNAL_STREAM is "device:inode" of the stream systemd connected; standard error may have been
// redirected since.
bool StandardErrorIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat info {};
    if (stream == nullptr || fstat(STDERR_FILENO, &info) != 0)
        return false;
    uintmax_t device = 0;
    uintmax_t inode = 0;
    return std::sscanf(stream, "%" SCNuMAX ":%" SCNuMAX, &device, &inode) == 2 &&
           device == info.st_dev && inode == info.st_ino;
}

// The journal reads a "<priority>" prefix at the start of each line of a stream.
std::string SystemLogLine(std::string_view message) {
    std::string line = message.find("ERROR") != std::string_view::npos ? SD_ERR : SD_INFO;
    line += message;
    line += '\n';
    return line;
}

std::unique_ptr<CServiceNotify> MakeServiceNotify() {
    return std::make_unique<CSystemdNotify>();
}

bool EchoLogToSystemLog() {
    if (!StandardErrorIsJournal())
        return false;
    SetLogEcho(EchoToJournal);
    return true;
}

}  // namespace vantrel
