#pragma once

#include <chrono>
#include <cstdint>

#include "web/transport.h"

namespace vantrel {

// Longest wait for a socket to become readable or writable where the caller sets none.
inline constexpr std::chrono::milliseconds kSocketWait{1000};

// Waits for one readiness event (poll events) for at most wait; >0 ready, 0 time-out,
// -1 failure. Interrupted waits go on.
int WaitForSocket(int32_t socket, short events, std::chrono::milliseconds wait = kSocketWait);

// Plain HTTP: the bytes go straight over the socket.
class CSocketTransport : public CTransport {
  public:
    explicit CSocketTransport(int32_t socket) : socket_(socket) {}

    int32_t Receive(char* buffer, int32_t capacity, std::chrono::milliseconds wait) override;
    int32_t Send(const char* data, int32_t length, std::chrono::milliseconds wait) override;
    int32_t SendPair(const char* first, int32_t firstLength, const char* second,
                     int32_t secondLength, std::chrono::milliseconds wait) override;

  private:
    const int32_t socket_;
};

}  // namespace vantrel
