#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "storage/thread_annotations.h"
#include "web/access_gate.h"
#include "web/answer_stream.h"
#include "web/http_date.h"
#include "web/http_response.h"
#include "web/packed_answers.h"
#include "web/post_context.h"

namespace vantrel {

inline constexpr int32_t kSlotCount = 20;                  // connections served at once
inline constexpr int32_t kRequestBufferSize = 16384;       // request line and headers must fit
inline constexpr int32_t kPathCapacity = 128;              // request path, at most 127 used
inline constexpr int32_t kVirtualFileCapacity = 33554432;  // buffer offered to a GET handler
inline constexpr int32_t kMaxPostBody = 33554432;
inline constexpr int32_t kCompressCapacity = 8388608;  // gzip output buffer
inline constexpr int32_t kCompressMinimum = 1024;      // shorter bodies go out as they are
inline constexpr int32_t kDefaultPort = 80;
// A port that cannot be listened on is tried again this often, so that the server comes up once
// the port is free (or the right to it is granted) without a restart of the recorder.
inline constexpr std::chrono::milliseconds kListenRetryWait{3000};
// Most bytes of one piece of a streamed answer: what such an answer holds in memory at a time.
inline constexpr int32_t kStreamPieceSize = 65536;
// A request line with its headers must arrive within this time in all, on top of the 1 s limit
// per receive, so a client trickling one byte a second cannot hold a slot for ever.
inline constexpr std::chrono::milliseconds kRequestHeadDeadline{3000};
// Once a request has begun, a client that sends nothing for this long loses its connection.
inline constexpr std::chrono::milliseconds kReceiveWait{1000};
// Slots one client address may hold. A browser opens at most 6 connections to a server, so a
// browser, even with a second one or a few tools on the same machine, stays below it; and one
// address never takes more than half the pool, so clients elsewhere always find slots. Many
// clients behind one address (loopback tests, a NAT) still share it: when the address holds
// all its slots, a new connection of it takes the place of its longest silent one.
inline constexpr int32_t kSlotsPerAddress = kSlotCount / 2;
// The pool counts as nearly full with this many slots free or fewer: a connection that has sent
// nothing of its next request then gets kIdleUnderPressure instead of the kept-connection idle
// time, so that silent clients cannot keep the slots from clients with a request.
inline constexpr int32_t kNearlyFullFreeSlots = 4;
// A client sends its request head, or its TLS hello, right after connecting or after the answer
// before: a round trip, far below this on a LAN and on most longer routes.
inline constexpr std::chrono::milliseconds kIdleUnderPressure{250};
// A silent connection looks at the pool this often, so that it notices pressure that arose
// while it waited.
inline constexpr std::chrono::milliseconds kIdleRecheck{100};
// Sends must keep this pace (bytes per second) measured over kSendWindow, with kSendFloor on
// top: a reader may pause up to kSendFloor (a download dialog, a busy browser) and then go on,
// while one that reads slower than the pace loses its slot within about one window.
inline constexpr int64_t kMinSendRate = 4096;
inline constexpr std::chrono::milliseconds kSendFloor{5000};
inline constexpr std::chrono::milliseconds kSendWindow{10000};
// A request body may take this long in all, plus one second for every kBodyBytesPerSecond
// bytes of it that arrived: a body sent at that rate or faster is never cut, while a client
// trickling a large announced body, whose 1 s limit per receive never fires, loses its slot
// after about two seconds.
inline constexpr std::chrono::milliseconds kBodyGrace{2000};
inline constexpr int32_t kBodyBytesPerSecond = 65536;

struct FileName {
    char path[kPathCapacity];   // as received: finds files and virtual files
    char lower[kPathCapacity];  // lower-case, without the query: decides type, caching and
                                // compression
};

// A buffer a connection keeps from one answer to the next: it grows to the largest answer the
// connection needed and goes back when the connection ends, so that an idle server holds none
// and a busy one neither allocates nor unmaps memory for every answer. Large capacities cost
// address space only; pages become resident as an answer writes them.
struct SlotBuffer {
    char* data;
    int64_t capacity;
};

// The progress of the answer being sent: bytes sent since the window began. Time between sends
// (the handler making the answer or its next piece) is the server's, not the reader's: it moves
// the window on.
struct SendPace {
    std::chrono::steady_clock::time_point windowStart;
    int64_t windowBytes;
    std::chrono::steady_clock::time_point lastSendEnd;
};

// How sending an answer ended.
enum class SendEnd { Sent, Closed, TooSlow, Stopped };
const char* to_string(SendEnd end);

struct ConnectionContext {
    int32_t socket;
    char header[kHeaderTextSize];
    char request[kRequestBufferSize + 1];
    char* start;  // start of the request buffer
    char* read;   // first unconsumed byte
    char* fill;   // one past the last received byte
    const char* lastModified;
    int32_t authorised;
    int32_t keepAlive;
    FileName path;
    char dateText[kDateTextSize];
    int32_t slotIndex;
    std::chrono::steady_clock::time_point waitStart;  // since when the next request is awaited
    std::chrono::steady_clock::time_point headDeadline;
    bool headBegun;     // a byte of the request awaited has come
    bool gzipAccepted;  // the client takes gzip answers (no Accept-Encoding says so too)
    SendPace pace;
    SendEnd sendEnd;    // why the last send of the answer stopped
    SlotBuffer body;    // response body read or written here
    SlotBuffer packed;  // its gzip form
};

class CWebServer;
struct CachedFile;

struct ConnectionSlot {
    CWebServer* server;
    int32_t socket;
    ConnectionContext* context;
    int32_t index;
};

enum class RequestResult { Keep, Close };
// Whether every byte of a request, its body included, has been taken from the connection.
enum class RequestRead { Whole, Partly };

// The HTTP engine: a pool of connection slots, request parsing and the response rules. It
// reaches sockets, files, virtual files, credentials and compression only through the virtual
// hooks below; the defaults do nothing (a server that accepts no connections).
class CWebServer {
  public:
    CWebServer();
    virtual ~CWebServer();
    CWebServer(const CWebServer&) = delete;
    CWebServer& operator=(const CWebServer&) = delete;

    std::atomic<int32_t> port{kDefaultPort};
    const int32_t keepAlive = 1;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};

    // Hooks.
    virtual void Wait(int32_t milliseconds);
    virtual char* Allocate(int64_t size);
    virtual void Release(char* buffer);
    // Bytes received, waiting at most wait for them: 0 when none came, -1 when the client
    // closed or the connection failed.
    virtual int32_t Receive(int32_t socket, char* buffer, int32_t capacity,
                            std::chrono::milliseconds wait);
    // Bytes sent, waiting at most wait for room: 0 when there was none, -1 on failure.
    virtual int32_t Send(int32_t socket, const char* data, int32_t length,
                         std::chrono::milliseconds wait);
    // Sends from two pieces in one write when the platform can; returns bytes sent (a prefix of
    // first then second) or the failure. The default sends the first non-empty piece alone.
    virtual int32_t SendPair(int32_t socket, const char* first, int32_t firstLength,
                             const char* second, int32_t secondLength,
                             std::chrono::milliseconds wait);
    // The time every deadline of the server counts in; the steady clock by default.
    virtual std::chrono::steady_clock::time_point Now();
    // Ends the wait of a connection whose client has sent nothing, so that its slot goes to a
    // newer connection of the same address; false when bytes wait on it after all. The default
    // cannot interrupt a wait: the connection then notices at its next look at the pool.
    virtual bool CloseIfSilent(int32_t socket);
    virtual bool OpenListener(int32_t listenPort, int32_t& socket);
    virtual int32_t AcceptClient(int32_t listener, int32_t& socket);
    virtual void StartServerThread();
    virtual void StartConnectionThread(ConnectionSlot& slot);
    virtual void CloseSocket(int32_t socket);
    // Readies an accepted connection before its first request, whose head is due by deadline;
    // false closes it unserved. The default serves it as it is.
    virtual bool OpenConnection(int32_t socket, std::chrono::steady_clock::time_point deadline);
    virtual int32_t Authenticate(std::string_view user, std::string_view password,
                                 const char* path);
    // Decides, once a request's head is read, whether it goes on to its answer. The default
    // lets an authorised request go on and answers 401 to any other.
    virtual AccessAnswer Admit(const AccessQuery& query);
    virtual int32_t GetFileSize(const char* path);
    virtual void GetFileTime(const char* path, HttpDate& date);
    virtual int32_t ReadFile(const char* path, char* buffer, int32_t capacity);
    // A static file held in memory, with its gzip form when pack is set, or null to go through
    // GetFileSize, GetFileTime and ReadFile; noFile is set when the path names no file at all
    // (GetFileSize is then not asked). The default holds none and knows of no file.
    virtual std::shared_ptr<const CachedFile> FindCachedFile(const char* path, bool pack,
                                                             bool& noFile);
    virtual int32_t FindVirtualFile(const char* path);
    virtual int32_t PostVirtualFile(const char* path, char* body, int32_t length);
    // A POST with who sent it and from where; the default ignores the context.
    virtual int32_t PostVirtualFileWith(const PostContext& context, const char* path, char* body,
                                        int32_t length);
    // 1 with the answer of a POST entry that answers in JSON, 0 when path has none; the default
    // has none.
    virtual int32_t AnswerVirtualPost(const PostContext& context, const char* path,
                                      std::string_view body, PostAnswer& answer);
    // The client's IP address as text; the default knows none.
    virtual std::string PeerAddress(int32_t socket);
    virtual int32_t GetVirtualFile(const char* path, char* buffer, int32_t capacity);
    // For a virtual file answered by a stream: 1 with the stream, -1 when it refused the
    // request, 0 when the file is not streamed. The default streams nothing.
    virtual int32_t OpenVirtualStream(const char* path, std::unique_ptr<CAnswerStream>& stream);
    // Called by the server thread while every slot is busy; returns after at most the time, or
    // earlier once a slot is free. The default just waits.
    virtual void WaitForSlot(int32_t milliseconds);
    virtual ConnectionSlot* TakeSlot() EXCLUDES(poolLock_);
    virtual void ReturnSlot(ConnectionSlot* slot) EXCLUDES(poolLock_);
    virtual int32_t FreeSlotCount() EXCLUDES(poolLock_);
    virtual int32_t Compress(char* output, int32_t& outputLength, const char* input,
                             int32_t inputLength);

    // The server thread's body: listen, hand accepted connections to slots, and on a stop wait
    // until every slot is back before clearing running.
    void RunServer();
    // A connection thread's body: serve requests until one answers "close", then close the
    // socket and give the slot back.
    void RunConnection(ConnectionSlot& slot);

  protected:
    ConnectionSlot& Slot(int32_t index) { return slots_[index]; }
    // Makes the gzip form of plain through Compress; packed is left empty when plain is too
    // short to go out compressed or compression fails.
    void Pack(std::string_view plain, std::string& packed);

    // Header lines ("Name: value\r\n" each) every answer carries after its status line; added
    // to before the server starts.
    std::string answerHeaderLines_{kSecurityHeaderLines};

    // The slot pool lock: the server thread takes slots, connection threads return them.
    Mutex poolLock_;
    // Slots not in use, in the order they are to be taken.
    std::deque<ConnectionSlot*> freeSlots_ GUARDED_BY(poolLock_);

  private:
    // Who holds a slot and whether the connection waits silent for its next request.
    struct SlotUse {
        bool busy = false;
        std::string address;
        int32_t socket = -1;  // -1 once the connection has begun to close
        bool silent = false;
        std::chrono::steady_clock::time_point silentSince{};
        bool givesWay = false;  // a newer connection of its address took its place
    };

    // Records an accepted connection of slot; false when its address holds all its slots and
    // none of them is silent, the connection then being refused.
    bool Admit(ConnectionSlot& slot, int32_t socket) EXCLUDES(poolLock_);
    // Marks the connection as waiting for a new request (silent) or not.
    void SetSilent(ConnectionContext& context, bool silent) EXCLUDES(poolLock_);
    // When a silent connection must end: earlier while the pool is nearly full, now when it
    // gave way.
    std::chrono::steady_clock::time_point SilentDeadline(const ConnectionContext& context)
        EXCLUDES(poolLock_);
    // Begins the wait for the next request.
    void AwaitRequest(ConnectionContext& context);
    // The longest the next receive may wait, and zero when the request may wait no more.
    std::chrono::milliseconds ReceiveWait(ConnectionContext& context);

    RequestResult HandleRequest(ConnectionContext& context);
    char* ReadLine(ConnectionContext& context);
    bool ReadBody(ConnectionContext& context, char* destination, int32_t length);
    bool SendAll(ConnectionContext& context, const char* header, int32_t headerLength,
                 const char* body, int32_t bodyLength);
    // SendAll's loop, while the reader keeps the pace.
    bool SendPaced(ConnectionContext& context, const char* header, int32_t headerLength,
                   const char* body, int32_t bodyLength);
    RequestResult SendStatus(ConnectionContext& context, int32_t code, RequestRead read,
                             std::string_view allow = {});
    // Answers a request Admit stopped, after the wait it asks for unless the server stops.
    RequestResult SendRefusal(ConnectionContext& context, const AccessAnswer& answer,
                              RequestRead read);
    // Adds answerHeaderLines_ to the header of length bytes in context.header; the new length.
    int32_t WithAnswerLines(ConnectionContext& context, int32_t length) const;
    int32_t CheckCredentials(const char* encoded, const char* path);
    RequestResult HandleGet(ConnectionContext& context, bool head, const char* modifiedSince,
                            bool chunked, RequestRead read);
    RequestResult HandlePost(ConnectionContext& context, int64_t bodyLength,
                             const PostContext& post);
    // Sends the body, gzipped when its type and length ask for it: packed when that holds its
    // gzip form already, else compressed now.
    RequestResult SendBody(ConnectionContext& context, const char* body, int32_t length,
                           std::string_view packed);
    // Sends a virtual file's answer, in the gzip form held for the same answer before when there
    // is one.
    RequestResult SendVirtualBody(ConnectionContext& context, const char* body, int32_t length);
    // The buffer with room for size bytes, grown through Allocate; null without memory.
    char* Reserve(SlotBuffer& buffer, int64_t size);
    void Drop(SlotBuffer& buffer);
    RequestResult SendAnswer(ConnectionContext& context, const PostAnswer& answer);
    // Sends the stream's pieces as chunks; with chunked off (HTTP/1.0) it makes the whole answer
    // first and sends it with its length, since a client reading up to the close could not tell
    // a cut answer from a whole one.
    RequestResult SendStream(ConnectionContext& context, CAnswerStream& stream, bool chunked,
                             RequestRead read);
    RequestResult SendWholeStream(ConnectionContext& context, CAnswerStream& stream,
                                  RequestRead read);

    ConnectionSlot slots_[kSlotCount];
    SlotUse uses_[kSlotCount] GUARDED_BY(poolLock_);
    std::unique_ptr<ConnectionContext[]> contexts_;
    CPackedAnswers packedAnswers_;
};

// Stores path (or fallback when path is empty or "/" and fallback is given), cut to 127
// characters, with a lower-case copy of its part before any "?".
void SetPath(FileName& name, std::string_view path, const char* fallback);

}  // namespace vantrel
