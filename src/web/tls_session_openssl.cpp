/*
 * Loads a server certificate and key into an OpenSSL context, then runs each connection's
 * handshake and its reads and writes over a non-blocking socket. Accept drives SSL_accept to
 * completion or the deadline, then hands back a CTlsSession that owns the SSL object. Every
 * library call that wants the socket is retried after polling for the event OpenSSL names, through
 * EventsToRetry and WaitForSocket. Failures clear OpenSSL's per-thread error queue so a stale code
 * does not describe a later call.
 */
#include "web/tls_session_openssl.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "web/socket_transport_posix.h"

namespace vantrel {

namespace {

// Largest plaintext of one TLS record: a header and a body that fit together go out as one.
constexpr int32_t kTlsRecordPlaintext = 16384;

// Takes the earliest queued code, then empties the queue so the next failure on this thread
// reports its own reason.
std::string OpenSslReason() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "unknown reason";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Stands in for OpenSSL's own pass-phrase prompt, which would wait on the terminal for someone
// who is not there: an encrypted key gets no pass phrase, and the attempt is noted.
int RefusePassPhrase(char* /*buffer*/, int /*size*/, int /*writing*/, void* asked) {
    // asked points at the flag Load sets up; returning -1 makes the key read fail instead of
    // prompting.
    if (asked != nullptr)
        *static_cast<bool*>(asked) = true;
    return -1;
}

bool MakeNonBlocking(int32_t socket) {
    const int flags = fcntl(socket, F_GETFL);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The poll events an OpenSSL call that returned result waits for; 0 when it cannot be retried.
short EventsToRetry(ssl_st* session, int result) {
    // WANT_READ and WANT_WRITE mean the non-blocking socket lacked data or room; every other code
    // is final.
    switch (SSL_get_error(session, result)) {
        case SSL_ERROR_WANT_READ:
            return POLLIN;
        case SSL_ERROR_WANT_WRITE:
            return POLLOUT;
        default:
            return 0;
    }
}

}  // namespace

std::unique_ptr<CTlsContext> CTlsContext::Load(const std::string& certificateFile,
                                               const std::string& keyFile, std::string& error) {
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        error = OpenSslReason();
        return nullptr;
    }
    std::unique_ptr<CTlsContext> loaded(new CTlsContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    // A send may go out record by record and be retried from a moved buffer, as SendAll does.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The flag lives in this stack frame, so the userdata pointer is reset to null right after the
    // key is read.
    bool passPhraseAsked = false;
    SSL_CTX_set_default_passwd_cb(context, RefusePassPhrase);
    SSL_CTX_set_default_passwd_cb_userdata(context, &passPhraseAsked);
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1) {
        error = "certificate " + certificateFile + ": " + OpenSslReason();
        return nullptr;
    }
    const bool keyLoaded =
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) == 1;
    SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
    // Checked before keyLoaded: an encrypted key also fails to load, and this gives the clearer
    // reason.
    if (passPhraseAsked) {
        error = "key " + keyFile + " is encrypted: give the recorder a key without a pass phrase";
        ERR_clear_error();
        return nullptr;
    }
    if (!keyLoaded) {
        error = "key " + keyFile + ": " + OpenSslReason();
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context) != 1) {
        error = "key " + keyFile + " does not belong to certificate " + certificateFile;
        ERR_clear_error();
        return nullptr;
    }
    return loaded;
}

CTlsContext::~CTlsContext() {
    SSL_CTX_free(context_);
}

std::string CTlsContext::Fingerprint() const {
    const X509* certificate = SSL_CTX_get0_certificate(context_);
    // SHA-256 fills 32 of these bytes, giving 32 pairs and 31 colons, 95 characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (certificate == nullptr ||
        X509_digest(certificate, EVP_sha256(), digest.data(), &length) != 1)
        return {};
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[4];
        // The first pair has no leading colon: bytes 0xAB 0x01 become "AB:01".
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", digest[i]);
        text += pair;
    }
    return text;
}

std::unique_ptr<CTransport> CTlsContext::Accept(
    int32_t socket, std::chrono::steady_clock::time_point deadline) const {
    // Non-blocking, so SSL_accept returns WANT_READ or WANT_WRITE instead of stalling past the
    // deadline.
    if (!MakeNonBlocking(socket))
        return nullptr;
    SSL* session = SSL_new(context_);
    if (session == nullptr)
        return nullptr;
    // Wrapped before SSL_set_fd so the session is freed on that failure return too.
    auto transport = std::make_unique<CTlsSession>(session, socket);
    if (SSL_set_fd(session, socket) != 1)
        return nullptr;
    for (;;) {
        const int result = SSL_accept(session);
        if (result == 1)
            return transport;
        const short events = EventsToRetry(session, result);
        // Recomputed each round: a 1050 ms budget after two 400 ms waits leaves 250 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A final error, a passed deadline, or a poll timeout or failure ends the handshake; the
        // transport's destructor frees the session.
        if (events == 0 || left.count() <= 0 || WaitForSocket(socket, events, left) <= 0) {
            ERR_clear_error();
            return nullptr;
        }
    }
}

CTlsSession::~CTlsSession() {
    // One close_notify without waiting for the peer's: the socket closes right after.
    if (SSL_is_init_finished(session_))
        SSL_shutdown(session_);
    ERR_clear_error();
    SSL_free(session_);
}

int CTlsSession::WaitToRetry(int result, std::chrono::milliseconds wait) {
    const short events = EventsToRetry(session_, result);
    ERR_clear_error();
    return events == 0 ? -1 : WaitForSocket(socket_, events, wait);
}

int32_t CTlsSession::Receive(char* buffer, int32_t capacity, std::chrono::milliseconds wait) {
    for (;;) {
        size_t count = 0;
        const int result = SSL_read_ex(session_, buffer, static_cast<size_t>(capacity), &count);
        if (result == 1)
            return static_cast<int32_t>(count);
        // The peer's close_notify becomes -1, the transport's "peer closed".
        if (SSL_get_error(session_, result) == SSL_ERROR_ZERO_RETURN)
            return -1;
        // A wait that sees the socket ready loops to read again; 0 reports silence and -1 a
        // failure.
        const int ready = WaitToRetry(result, wait);
        if (ready <= 0)
            return ready;
    }
}

int32_t CTlsSession::Send(const char* data, int32_t length, std::chrono::milliseconds wait) {
    for (;;) {
        size_t count = 0;
        // With partial writes enabled in Load, count may fall short of length; the caller sends
        // the rest.
        const int result = SSL_write_ex(session_, data, static_cast<size_t>(length), &count);
        if (result == 1)
            return static_cast<int32_t>(count);
        const int ready = WaitToRetry(result, wait);
        if (ready <= 0)
            return ready;
    }
}

int32_t CTlsSession::SendPair(const char* first, int32_t firstLength, const char* second,
                              int32_t secondLength, std::chrono::milliseconds wait) {
    // Too big for one record: only first is sent, and its count tells the caller second has not
    // started.
    if (firstLength + secondLength > kTlsRecordPlaintext)
        return Send(first, firstLength, wait);
    std::array<char, kTlsRecordPlaintext> record;
    // Both go into one buffer and so one record: a 300-byte header and a 2000-byte body become one
    // 2300-byte write.
    std::memcpy(record.data(), first, static_cast<size_t>(firstLength));
    if (secondLength > 0)
        std::memcpy(record.data() + firstLength, second, static_cast<size_t>(secondLength));
    return Send(record.data(), firstLength + secondLength, wait);
}

}  // namespace vantrel
