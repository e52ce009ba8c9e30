#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "web/transport.h"

struct ssl_ctx_st;
struct ssl_st;

namespace vantrel {

// The server side of HTTPS: the certificate, its key and the protocol rules every session
// follows (TLS 1.2 and 1.3 only, the library's default ciphers).
class CTlsContext {
  public:
    // Reads a PEM certificate (with its chain) and its PEM private key. Null with the reason in
    // error when either cannot be read or they do not belong together.
    static std::unique_ptr<CTlsContext> Load(const std::string& certificateFile,
                                             const std::string& keyFile, std::string& error);
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    // The certificate's SHA-256 fingerprint, as upper-case hexadecimal pairs joined by ":".
    std::string Fingerprint() const;

    // Runs the server handshake on a connected socket (made non-blocking for good) until
    // deadline; null when the handshake fails or does not end in time.
    std::unique_ptr<CTransport> Accept(int32_t socket,
                                       std::chrono::steady_clock::time_point deadline) const;

  private:
    explicit CTlsContext(ssl_ctx_st* context) : context_(context) {}
    ssl_ctx_st* const context_;
};

// One HTTPS connection after its handshake. Each receive and send waits at most the time the
// server gives it, as on a plain connection. OpenSSL writes to the socket without MSG_NOSIGNAL,
// so a program serving HTTPS ignores SIGPIPE, as the recorder's programs do.
class CTlsSession : public CTransport {
  public:
    CTlsSession(ssl_st* session, int32_t socket) : session_(session), socket_(socket) {}
    ~CTlsSession() override;
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    int32_t Receive(char* buffer, int32_t capacity, std::chrono::milliseconds wait) override;
    int32_t Send(const char* data, int32_t length, std::chrono::milliseconds wait) override;
    int32_t SendPair(const char* first, int32_t firstLength, const char* second,
                     int32_t secondLength, std::chrono::milliseconds wait) override;

  private:
    // Waits for what the failed call that returned result needs: >0 when it may be tried
    // again, 0 after wait, -1 when it cannot be retried.
    int WaitToRetry(int result, std::chrono::milliseconds wait);

    ssl_st* const session_;
    const int32_t socket_;
};

}  // namespace vantrel
