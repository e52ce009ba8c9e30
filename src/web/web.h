#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "web/access_gate.h"
#include "web/gzip.h"
#include "web/static_cache.h"
#include "web/static_files.h"
#include "web/transport_table.h"
#include "web/web_server.h"

namespace vantrel {

class CConfigBase;
class CRamfile;
class CTlsContext;

// Listener and accept failures (their texts are fixed); the server thread waits for the sink.
// A listener failure is reported as "ERROR: <text> <port> (<reason>), ..." once, and again only
// when its reason changes while the port is retried.
inline constexpr std::string_view kSocketErrorMessage = "HTTP Socket Error";
inline constexpr std::string_view kPortErrorMessage = "HTTP Port Error";
inline constexpr std::string_view kListenErrorMessage = "HTTP Socket Listen Error";
inline constexpr std::string_view kAcceptErrorMessage = "HTTP Socket Accept Error";

struct WebOptions {
    WebOptions() = default;
    // The two that most users set; the HTTPS ones are set by name.
    explicit WebOptions(std::string html, std::string bind = {})
        : htmlFolder(std::move(html)), bindAddress(std::move(bind)) {}

    // Folder of the browser application; empty chooses "html/" or "../html/".
    std::string htmlFolder;
    // Address to listen on (an IPv4 or IPv6 literal); empty listens on every address, IPv6
    // included where the system has it. Tests listen on loopback only.
    std::string bindAddress;
    // Host names a request may name besides IP literals, localhost and the machine's own name.
    std::vector<std::string> allowedHosts;
    // Certificate and rules of HTTPS on the web port; null serves plain HTTP.
    std::shared_ptr<const CTlsContext> tls;
    // Seconds a browser keeps to HTTPS for this host after an answer over it (the
    // Strict-Transport-Security max-age); 0 sends no such header.
    int64_t hstsMaxAge = 0;
};

// The HTTP server bound to POSIX sockets, the html folder, the virtual-file table, the web
// settings (port, login, password) and zlib.
//
// Engine use: Start() (or set port, clear stopRequested, set running, StartServerThread());
// when the configured port differs from port and restartInProgress is 0, set it to 1 and call
// StartRestartThread(); at shutdown Stop(), then destroy. Destruction stops and joins all
// threads itself if the owner did not.
// The steps of RestartServer, each followed by OnRestartStep.
enum class RestartStep { Begun, OldStopped, NewStarted, Paused };

class CWeb : public CWebServer {
  public:
    CWeb(CRamfile& routes, CConfigBase& settings, WebOptions options = {});
    ~CWeb() override;

    std::atomic<int32_t> restartInProgress{0};

    void Start();
    void Stop();
    // A restart thread's body: stop, take the configured port, start, pause 1 s, then clear
    // restartInProgress. A Stop before or during it wins: the server is not started again.
    void RestartServer();
    // Runs RestartServer on a thread the server owns (joined on destruction).
    void StartRestartThread();

    // The port the listener is bound to (differs from port when port is 0); 0 when not bound.
    int32_t BoundPort() const { return boundPort_.load(); }

    // Where listener and accept failures go; by default standard error and the log.
    void SetErrorSink(std::function<void(std::string_view)> sink);
    // Why the port cannot be listened on while the server retries it; empty otherwise.
    std::string ListenFailure() const;

    void Wait(int32_t milliseconds) override;
    char* Allocate(int64_t size) override;
    void Release(char* buffer) override;
    int32_t Receive(int32_t socket, char* buffer, int32_t capacity,
                    std::chrono::milliseconds wait) override;
    int32_t Send(int32_t socket, const char* data, int32_t length,
                 std::chrono::milliseconds wait) override;
    int32_t SendPair(int32_t socket, const char* first, int32_t firstLength, const char* second,
                     int32_t secondLength, std::chrono::milliseconds wait) override;
    bool CloseIfSilent(int32_t socket) override;
    bool OpenListener(int32_t listenPort, int32_t& socket) override;
    int32_t AcceptClient(int32_t listener, int32_t& socket) override;
    void StartServerThread() override;
    void StartConnectionThread(ConnectionSlot& slot) override;
    void CloseSocket(int32_t socket) override;
    bool OpenConnection(int32_t socket, std::chrono::steady_clock::time_point deadline) override;
    int32_t Authenticate(std::string_view user, std::string_view password,
                         const char* path) override;
    AccessAnswer Admit(const AccessQuery& query) override;
    int32_t GetFileSize(const char* path) override;
    void GetFileTime(const char* path, HttpDate& date) override;
    int32_t ReadFile(const char* path, char* buffer, int32_t capacity) override;
    std::shared_ptr<const CachedFile> FindCachedFile(const char* path, bool pack,
                                                     bool& noFile) override;
    int32_t FindVirtualFile(const char* path) override;
    int32_t PostVirtualFile(const char* path, char* body, int32_t length) override;
    int32_t PostVirtualFileWith(const PostContext& context, const char* path, char* body,
                                int32_t length) override;
    int32_t AnswerVirtualPost(const PostContext& context, const char* path, std::string_view body,
                              PostAnswer& answer) override;
    std::string PeerAddress(int32_t socket) override;
    int32_t GetVirtualFile(const char* path, char* buffer, int32_t capacity) override;
    int32_t OpenVirtualStream(const char* path, std::unique_ptr<CAnswerStream>& stream) override;
    void WaitForSlot(int32_t milliseconds) override;
    void ReturnSlot(ConnectionSlot* slot) override;
    int32_t Compress(char* output, int32_t& outputLength, const char* input,
                     int32_t inputLength) override;

  protected:
    // Called by RestartServer after each step; a test interleaves a Stop here.
    virtual void OnRestartStep(RestartStep) {}

  private:
    void ShowError(std::string_view message);
    // Reports a listener failure of the port with errno's reason, unless it is the one reported
    // last.
    void ShowListenFailure(std::string_view text, int32_t listenPort, int error);
    int32_t ConfiguredPort() const;

    std::condition_variable_any slotReturned_;  // waits with poolLock_
    Mutex compressionLock_;                     // one compression at a time
    CGzipCompressor compressor_ GUARDED_BY(compressionLock_);
    const StaticFiles files_;
    CStaticCache cache_;
    const std::string bindAddress_;
    const std::shared_ptr<const CTlsContext> tls_;
    CTransportTable transports_;
    CAccessGate gate_;
    CRamfile& virtualFiles_;
    CConfigBase& config_;
    std::atomic<int32_t> boundPort_{0};
    // Start, Stop and the restart's start of the new server, one at a time.
    Mutex runLock_;
    // Set by Stop, cleared only by Start: a restart under way does not start the server again.
    bool stopping_ GUARDED_BY(runLock_) = false;
    mutable Mutex sinkLock_;
    std::function<void(std::string_view)> errorSink_ GUARDED_BY(sinkLock_);
    std::string listenFailure_ GUARDED_BY(sinkLock_);
    std::thread serverThread_;
    std::thread restartThread_;
    std::array<std::thread, kSlotCount> connectionThreads_;
};

}  // namespace vantrel
