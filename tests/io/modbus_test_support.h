#pragma once

// Fixtures shared by the Modbus tests: a scratch data folder, a socat pseudo-terminal pair and
// polling helpers that wait for a condition instead of sleeping blindly.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/io.h"
#include "pty_pair.h"

namespace vantrel::test {

using SocatPair = emulator::SocatPair;

// Points the data folder at a fresh temporary folder for the lifetime of the object.
class ScratchDataFolder {
  public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    const std::string& Path() const { return path; }
    // Lines of Log.txt without their time prefix.
    std::vector<std::string> LogMessages() const;

  private:
    std::string path;
};

// A loopback listener whose accept queue is full: connection attempts to it never complete,
// as with an unreachable unit.
class BlackholeListener {
  public:
    BlackholeListener();
    ~BlackholeListener();
    bool Ready() const { return ready; }
    uint16_t Port() const { return port; }

  private:
    int listener = -1;
    std::vector<int> fillers;
    uint16_t port = 0;
    bool ready = false;
};

// Polls condition every few milliseconds until it holds or timeout passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// One sample as the engine takes it from an I/O object.
struct Sample {
    std::array<uint8_t, kFreshCount> fresh{};
    std::array<int16_t, kAiCount> ai{};
    std::array<int16_t, kDiCount> di{};
};

Sample Take(CIo& io);
// Takes samples until AI1 is fresh (true) or 3 s pass.
bool WaitForFreshSample(CIo& io, Sample& sample);

// Runs one device request through an I/O object's slot as the engine's request operations do:
// post, then poll the status of channel's unit until it completes (or fails, however long the
// link takes for that). The final status.
int32_t Transfer(CIo& io, const std::function<void()>& post, int32_t channel = 0);

// How many entries of lines equal text.
size_t CountOf(const std::vector<std::string>& lines, const std::string& text);

}  // namespace vantrel::test
