#pragma once

#include <chrono>
#include <cstdint>

namespace vantrel {

// How a connection's bytes travel: straight over the socket or inside a TLS session. The
// socket itself stays with the server, which closes it after the transport is gone.
class CTransport {
  public:
    virtual ~CTransport() = default;
    // Bytes received (at most capacity); 0 when nothing came within wait; -1 when the peer
    // closed or the connection failed. The server tells a silent client from a gone one by it.
    virtual int32_t Receive(char* buffer, int32_t capacity, std::chrono::milliseconds wait) = 0;
    // Bytes sent, a prefix of data; 0 when the peer took nothing within wait; -1 on failure.
    virtual int32_t Send(const char* data, int32_t length, std::chrono::milliseconds wait) = 0;
    // As Send over first then second, in one write where the transport can.
    virtual int32_t SendPair(const char* first, int32_t firstLength, const char* second,
                             int32_t secondLength, std::chrono::milliseconds wait) = 0;
};

}  // namespace vantrel
