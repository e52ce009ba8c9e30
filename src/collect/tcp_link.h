#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

// One TCP connection to a host and port, with waits bounded by a time-out.
class CTcpLink {
  public:
    CTcpLink() = default;
    ~CTcpLink();
    CTcpLink(const CTcpLink&) = delete;
    CTcpLink& operator=(const CTcpLink&) = delete;

    bool Connect(const std::string& host, const std::string& port,
                 std::chrono::milliseconds timeout, std::string& error);
    bool IsOpen() const { return socket_ >= 0; }
    void Close();
    bool Send(std::span<const uint8_t> bytes, std::string& error);
    // Appends what arrives within timeout (nothing is not an error); false when the peer closed
    // the connection or it failed.
    bool Receive(std::chrono::milliseconds timeout, std::vector<uint8_t>& into, std::string& error);

  private:
    int socket_ = -1;
};

}  // namespace vantrel
