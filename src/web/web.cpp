#include "web/web.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "config/config_base.h"
#include "storage/log.h"
#include "web/basic_auth.h"
#include "web/host_check.h"
#include "web/https_connection.h"
#include "web/listen_address.h"
#include "web/ramfile.h"
#include "web/socket_transport_posix.h"

namespace vantrel {

namespace {

// Room for a burst of connections (a browser opens several at once, a 304 closes each): with
// a queue of 1, Linux drops the SYNs beyond it and those clients retry only after 1 s.
constexpr int kListenBacklog = kSlotCount;
constexpr int32_t kRestartPause = 1000;
constexpr int32_t kStopPollWait = 100;

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

bool IsTransientAcceptError(int error) {
    // A connection reset before it was accepted, or a momentary lack of descriptors, must not
    // end the listener; the next poll tries again.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
           error == EPROTO || error == EMFILE || error == ENFILE || error == ENOBUFS ||
           error == ENOMEM || error == EPERM;
}

void SetOption(int32_t socket, int level, int name) {
    const int on = 1;
    setsockopt(socket, level, name, &on, sizeof on);
}

// A socket of the address's family, ready to bind; -1 when the system has no such family.
int ListenerSocket(const ListenAddress& address) {
    const int listener =
        ::socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return -1;
    // Lets a restarted program bind while connections of its predecessor sit in TIME_WAIT;
    // on Linux it does not let two listeners share the port.
    SetOption(listener, SOL_SOCKET, SO_REUSEADDR);
    if (address.dualStack) {
        // IPv4 clients too, whatever the system's default for IPv6 sockets says.
        const int off = 0;
        if (setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
            close(listener);
            return -1;
        }
    }
    return listener;
}

// The names a request's Host may carry: the machine's own and those the administrator listed.
std::vector<std::string> HostNames(const std::vector<std::string>& allowed) {
    std::vector<std::string> names = OwnHostNames();
    names.insert(names.end(), allowed.begin(), allowed.end());
    return names;
}

}  // namespace

CWeb::CWeb(CRamfile& routes, CConfigBase& settings, WebOptions options)
    : files_(WithSeparator(options.htmlFolder.empty() ? StaticFiles::ChooseFolder()
                                                      : options.htmlFolder)),
      cache_(files_, [this](std::string_view plain, std::string& packed) { Pack(plain, packed); }),
      bindAddress_(options.bindAddress),
      tls_(std::move(options.tls)),
      gate_(HostNames(options.allowedHosts)),
      virtualFiles_(routes),
      config_(settings) {
    if (tls_ != nullptr && options.hstsMaxAge > 0) {
        answerHeaderLines_ +=
            "Strict-Transport-Security: max-age=" + std::to_string(options.hstsMaxAge) + "\r\n";
    }
}

CWeb::~CWeb() {
    if (restartThread_.joinable())
        restartThread_.join();
    Stop();
    if (serverThread_.joinable())
        serverThread_.join();
    for (std::thread& thread : connectionThreads_) {
        if (thread.joinable())
            thread.join();
    }
}

int32_t CWeb::ConfiguredPort() const {
    return static_cast<int32_t>(config_.Current()->CFG_WEB.PORT);
}

void CWeb::Start() {
    if (IsBuiltInLogin(config_.Current()->CFG_WEB))
        Log(kBuiltInLoginLogLine);
    MutexLock guard(runLock_);
    stopping_ = false;
    port = ConfiguredPort();
    stopRequested = false;
    running = true;
    StartServerThread();
}

void CWeb::Stop() {
    {
        MutexLock guard(runLock_);
        stopping_ = true;
        stopRequested = true;
    }
    while (running)
        Wait(kStopPollWait);
}

void CWeb::RestartServer() {
    OnRestartStep(RestartStep::Begun);
    stopRequested = true;
    while (running)
        Wait(kStopPollWait);
    OnRestartStep(RestartStep::OldStopped);
    {
        // Under the lock Stop sets its flag with: either the stop came first and the server
        // stays stopped, or it comes after this start and stops the new server.
        MutexLock guard(runLock_);
        if (!stopping_) {
            port = ConfiguredPort();
            stopRequested = false;
            running = true;
            StartServerThread();
        }
    }
    OnRestartStep(RestartStep::NewStarted);
    Wait(kRestartPause);
    OnRestartStep(RestartStep::Paused);
    restartInProgress = 0;
}

void CWeb::StartRestartThread() {
    if (restartThread_.joinable())
        restartThread_.join();
    restartThread_ = std::thread([this] { RestartServer(); });
}

void CWeb::SetErrorSink(std::function<void(std::string_view)> sink) {
    MutexLock guard(sinkLock_);
    errorSink_ = std::move(sink);
}

std::string CWeb::ListenFailure() const {
    MutexLock guard(sinkLock_);
    return listenFailure_;
}

void CWeb::ShowListenFailure(std::string_view text, int32_t listenPort, int error) {
    const std::string failure = std::string(text) + " " + std::to_string(listenPort) + " (" +
                                std::error_code(error, std::generic_category()).message() + ")";
    {
        MutexLock guard(sinkLock_);
        if (failure == listenFailure_)
            return;
        listenFailure_ = failure;
    }
    ShowError("ERROR: " + failure + ", trying again every " +
              std::to_string(kListenRetryWait.count() / 1000) + " s");
}

void CWeb::ShowError(std::string_view message) {
    MutexLock guard(sinkLock_);
    if (errorSink_) {
        errorSink_(message);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    Log(message);
}

void CWeb::Wait(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

char* CWeb::Allocate(int64_t size) {
    if (size <= 0)
        return nullptr;
    return static_cast<char*>(std::malloc(static_cast<size_t>(size)));
}

void CWeb::Release(char* buffer) {
    std::free(buffer);
}

int32_t CWeb::Receive(int32_t socket, char* buffer, int32_t capacity,
                      std::chrono::milliseconds wait) {
    CTransport* transport = transports_.Find(socket);
    return transport != nullptr ? transport->Receive(buffer, capacity, wait) : -1;
}

int32_t CWeb::Send(int32_t socket, const char* data, int32_t length,
                   std::chrono::milliseconds wait) {
    CTransport* transport = transports_.Find(socket);
    return transport != nullptr ? transport->Send(data, length, wait) : -1;
}

int32_t CWeb::SendPair(int32_t socket, const char* first, int32_t firstLength, const char* second,
                       int32_t secondLength, std::chrono::milliseconds wait) {
    CTransport* transport = transports_.Find(socket);
    return transport != nullptr
               ? transport->SendPair(first, firstLength, second, secondLength, wait)
               : -1;
}

bool CWeb::CloseIfSilent(int32_t socket) {
    // A TLS handshake under way reads its bytes inside the library: it is not silent, and it
    // ends by the head deadline.
    if (tls_ != nullptr && transports_.Find(socket) == nullptr)
        return false;
    // A request arriving keeps its connection; one whose client has already gone is over and
    // gives way at once, before its thread has noticed.
    pollfd entry{socket, POLLIN | POLLRDHUP, 0};
    if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
        return false;
    // Wakes the connection's wait: its receive sees the end of the stream.
    shutdown(socket, SHUT_RDWR);
    return true;
}

bool CWeb::OpenListener(int32_t listenPort, int32_t& socket) {
    ListenAddress address{};
    if (listenPort < 0 || listenPort > 65535 ||
        !ParseListenAddress(bindAddress_, listenPort, address)) {
        ShowListenFailure(kPortErrorMessage, listenPort, EINVAL);
        return false;
    }
    int listener = ListenerSocket(address);
    if (listener < 0 && address.dualStack) {
        // A system without IPv6 still serves every IPv4 address.
        address = AnyIpv4Address(listenPort);
        listener = ListenerSocket(address);
    }
    if (listener < 0) {
        ShowListenFailure(kSocketErrorMessage, listenPort, errno);
        return false;
    }
    if (bind(listener, reinterpret_cast<sockaddr*>(&address.address), address.length) != 0) {
        const int error = errno;
        close(listener);
        ShowListenFailure(kPortErrorMessage, listenPort, error);
        return false;
    }
    if (listen(listener, kListenBacklog) != 0) {
        const int error = errno;
        close(listener);
        ShowListenFailure(kListenErrorMessage, listenPort, error);
        return false;
    }
    bool recovered = false;
    {
        MutexLock guard(sinkLock_);
        recovered = !listenFailure_.empty();
        listenFailure_.clear();
    }
    if (recovered)
        Log("HTTP port " + std::to_string(listenPort) + " open");
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) {
        // The port sits at the same place in both address forms.
        boundPort_ = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    }
    socket = listener;
    return true;
}

int32_t CWeb::AcceptClient(int32_t listener, int32_t& socket) {
    const int ready = WaitForSocket(listener, POLLIN);
    if (ready == 0)
        return 0;
    if (ready > 0) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            SetOption(client, SOL_SOCKET, SO_KEEPALIVE);
            SetOption(client, IPPROTO_TCP, TCP_NODELAY);
            socket = client;
            return 1;
        }
        if (IsTransientAcceptError(errno))
            return 0;
    }
    const int error = errno;
    close(listener);
    boundPort_ = 0;
    ShowError(std::string(kAcceptErrorMessage) + " " + std::to_string(error));
    return -1;
}

void CWeb::StartServerThread() {
    if (serverThread_.joinable())
        serverThread_.join();
    try {
        serverThread_ = std::thread([this] { RunServer(); });
    } catch (const std::system_error&) {
        running = false;  // no thread: the server stays stopped until the next start
    }
}

void CWeb::StartConnectionThread(ConnectionSlot& slot) {
    std::thread& thread = connectionThreads_[static_cast<size_t>(slot.index)];
    // The previous connection of this slot gave the slot back as its last act.
    if (thread.joinable())
        thread.join();
    try {
        thread = std::thread([this, &slot] { RunConnection(slot); });
    } catch (const std::system_error&) {
        // Out of threads: drop this connection rather than the whole server.
        CloseSocket(slot.socket);
        ReturnSlot(&slot);
    }
}

void CWeb::CloseSocket(int32_t socket) {
    transports_.Remove(socket);
    close(socket);
}

bool CWeb::OpenConnection(int32_t socket, std::chrono::steady_clock::time_point deadline) {
    std::unique_ptr<CTransport> transport;
    if (tls_ == nullptr) {
        transport = std::make_unique<CSocketTransport>(socket);
    } else {
        transport = OpenHttpsConnection(*tls_, socket, BoundPort(), deadline);
    }
    if (transport == nullptr)
        return false;
    transports_.Put(socket, std::move(transport));
    return true;
}

int32_t CWeb::Authenticate(std::string_view user, std::string_view password, const char*) {
    const WebSettings& web = config_.Current()->CFG_WEB;
    // Both comparisons always run, so the time does not tell which of the two failed.
    const bool userMatches = EqualsInConstantTime(user, web.LOGIN);
    const bool passwordMatches = EqualsInConstantTime(password, web.PASSWORD);
    return (static_cast<int32_t>(userMatches) & static_cast<int32_t>(passwordMatches)) != 0 ? 1 : 0;
}

AccessAnswer CWeb::Admit(const AccessQuery& query) {
    return gate_.Check(query, config_.Current()->CFG_WEB,
                       [this, &query] { return PeerAddress(query.socket); });
}

int32_t CWeb::GetFileSize(const char* path) {
    return files_.Size(path);
}

void CWeb::GetFileTime(const char* path, HttpDate& date) {
    if (!files_.Time(path, date))
        date = kFallbackHttpDate;
}

int32_t CWeb::ReadFile(const char* path, char* buffer, int32_t capacity) {
    return files_.Read(path, buffer, capacity);
}

std::shared_ptr<const CachedFile> CWeb::FindCachedFile(const char* path, bool pack, bool& noFile) {
    return cache_.Find(path, pack, noFile);
}

int32_t CWeb::FindVirtualFile(const char* path) {
    return virtualFiles_.Find(path);
}

int32_t CWeb::PostVirtualFile(const char* path, char* body, int32_t length) {
    return virtualFiles_.Post(path, body, length);
}

int32_t CWeb::AnswerVirtualPost(const PostContext& context, const char* path, std::string_view body,
                                PostAnswer& answer) {
    return virtualFiles_.Answer(path, body, context, answer);
}

int32_t CWeb::PostVirtualFileWith(const PostContext& context, const char* path, char* body,
                                  int32_t length) {
    return virtualFiles_.Post(path, body, length, context);
}

std::string CWeb::PeerAddress(int32_t socket) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET6) {
        const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
        // An IPv4 client of the dual-stack listener is named as IPv4, as in the log and the
        // acknowledgement file before the listener took IPv6.
        if (IN6_IS_ADDR_V4MAPPED(&address))
            return inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text) != nullptr ? text
                                                                                          : "";
        return inet_ntop(AF_INET6, &address, text, sizeof text) != nullptr ? text : "";
    }
    const in_addr& address = reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
    return inet_ntop(AF_INET, &address, text, sizeof text) != nullptr ? text : "";
}

int32_t CWeb::GetVirtualFile(const char* path, char* buffer, int32_t capacity) {
    return virtualFiles_.Get(path, buffer, capacity);
}

int32_t CWeb::OpenVirtualStream(const char* path, std::unique_ptr<CAnswerStream>& stream) {
    return virtualFiles_.OpenStream(path, stream);
}

void CWeb::WaitForSlot(int32_t milliseconds) {
    // Woken by a returned slot, so a waiting client is accepted at once rather than up to a
    // second later.
    MutexLock lock(poolLock_);
    slotReturned_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this]() REQUIRES(poolLock_) { return !freeSlots_.empty(); });
}

void CWeb::ReturnSlot(ConnectionSlot* slot) {
    CWebServer::ReturnSlot(slot);
    slotReturned_.notify_one();
}

int32_t CWeb::Compress(char* output, int32_t& outputLength, const char* input,
                       int32_t inputLength) {
    MutexLock guard(compressionLock_);
    return compressor_.Compress(output, outputLength, input, inputLength);
}

}  // namespace vantrel
