#pragma once

// Serial port for a USB unit's virtual COM port, on termios: 115,200 baud, 8N1, raw, no flow
// control, DTR and RTS held inactive. The port has no read time-outs of its own; ReadBytes waits
// on the descriptor itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

class CComPort {
  public:
    // A reply is waited for in steps of kReadPollInterval, kReadPollTries of them at most: about
    // 10 s for a reply that never comes. Each step ends the moment input arrives.
    static constexpr std::chrono::milliseconds kReadPollInterval{10};
    static constexpr int32_t kReadPollTries = 1000;

    CComPort() = default;
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;
    virtual ~CComPort();

    // Opens the device bound to COM port number n (see CComPortAssignment).
    bool OpenPort(int32_t portNumber);
    // Opens a tty by path, exclusively; on a refusal traces "ERROR_CODE=%d\n" with errno.
    bool OpenPath(const std::string& path);
    void ClosePort();
    bool IsOpen() const { return fd_ >= 0; }

    // Discards pending input and output. False when the port is closed.
    bool Purge();
    // Writes all bytes and waits until they are transmitted; a write error closes the port.
    bool WriteBytes(const uint8_t* data, size_t length);
    // Reads length bytes as they arrive; gives up (and closes the port) when they are not all in
    // after kReadPollTries steps, or on a read error.
    bool ReadBytes(uint8_t* data, size_t length);

  private:
    int fd_ = -1;
};

}  // namespace vantrel
