/*
 * Starts socat to create two linked pseudo terminals, with socat's standard error going to
 * /dev/null. It then polls every 5 ms, for at most 10 s, until both symlinks exist. Ready reports
 * whether they appeared in time.
 */
#include "pty_pair.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace vantrel::emulator {

namespace {

constexpr std::chrono::seconds kStartLimit{10};
constexpr std::chrono::milliseconds kCheckStep{5};

}  // namespace

SocatPair::SocatPair(const std::string& folder)
    : unitEnd_(folder + "/unit-tty"),
      recorderEnd_(folder + "/recorder-tty"),
      socat_("socat",
             {"-d", "-d", "pty,raw,echo=0,link=" + unitEnd_, "pty,raw,echo=0,link=" + recorderEnd_},
             "/dev/null") {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    // Started is false when the spawn failed, so that case skips the wait and leaves ready_ false.
    while (socat_.Started() && std::chrono::steady_clock::now() < deadline) {
        // Both links must exist before the pair counts as ready, since each side opens a different
        // end.
        if (std::filesystem::exists(unitEnd_) && std::filesystem::exists(recorderEnd_)) {
            ready_ = true;
            break;
        }
        std::this_thread::sleep_for(kCheckStep);
    }
}

}  // namespace vantrel::emulator
