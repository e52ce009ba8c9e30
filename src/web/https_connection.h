#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "web/transport.h"

namespace vantrel {

class CTlsContext;

// First byte of a TLS record carrying a handshake: what a TLS client sends first.
inline constexpr unsigned char kTlsHandshakeRecord = 0x16;
// Room for the head of a plain HTTP request that is answered with a redirect.
inline constexpr int32_t kRedirectHeadSize = 8192;

// Opens a connection accepted on the HTTPS port. A client that starts with a TLS record gets
// the handshake; any other gets its plain HTTP request answered with a redirect to the same
// path over HTTPS, and null. Either must be done by deadline, so a silent or slow client holds
// its slot no longer than one that is slow to send its request head.
std::unique_ptr<CTransport> OpenHttpsConnection(const CTlsContext& tls, int32_t socket,
                                                int32_t port,
                                                std::chrono::steady_clock::time_point deadline);

// The answer to a plain HTTP request head on the HTTPS port: 301 to https://host:port/path,
// the host taken from the Host header (without its port), "localhost" when there is none or it
// holds anything but a host name or address.
std::string HttpsRedirectAnswer(std::string_view requestHead, int32_t port);

}  // namespace vantrel
