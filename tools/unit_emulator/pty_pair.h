#pragma once

// Two linked pseudo terminals made by socat, standing in for a USB virtual serial port: the unit
// emulator serves one end, the recorder opens the other.

#include <string>

#include "child_process.h"

namespace vantrel::emulator {

class SocatPair {
  public:
    // Starts socat with the links unit-tty and recorder-tty in folder and waits (up to 10 s)
    // until both exist.
    explicit SocatPair(const std::string& folder);
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    bool Ready() const { return ready_; }
    const std::string& UnitEnd() const { return unitEnd_; }
    const std::string& RecorderEnd() const { return recorderEnd_; }

  private:
    std::string unitEnd_;
    std::string recorderEnd_;
    test::CChildProcess socat_;
    bool ready_ = false;
};

}  // namespace vantrel::emulator
