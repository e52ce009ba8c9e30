/*
 * Runs an HTTP server over a fixed pool of connection slots. RunServer opens a listener, retrying
 * until it opens or a stop is asked. It takes a free slot before each accept, admits the client
 * under a per-address limit and hands the slot to a connection thread. RunConnection alternates
 * AwaitRequest and HandleRequest. HandleRequest parses the request line and headers, settles
 * keep-alive and gzip, asks Admit for access and dispatches to HandlePost or HandleGet, which
 * answer from the file cache, disk, a virtual stream or a virtual buffer. All sending goes through
 * SendAll's minimum-rate pacing. Slot records (uses_, freeSlots_) are shared across threads under
 * poolLock_. The platform hooks defined here do nothing or report failure.
 */
#include "web/web_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/log.h"
#include "web/basic_auth.h"
#include "web/gzip.h"
#include "web/query.h"
#include "web/ramfile.h"
#include "web/static_cache.h"

namespace vantrel {

namespace {

// Path SetPath puts in place of an empty path or "/" for GET and HEAD only; a POST to "/" keeps
// "/".
constexpr std::string_view kIndexPath = "/index.html";
constexpr int32_t kBodySlack = 32;  // extra bytes allocated after a response body
constexpr int32_t kPostSlack = 64;  // extra bytes allocated after a request body
// The If-Modified-Since value is cut to this many characters and then compared whole against the
// Last-Modified text of the file.
constexpr int32_t kModifiedSinceLength = 29;
// Milliseconds handed to Wait: the pause while no slot is free, between accept polls, and between
// stop checks.
constexpr int32_t kServerIdleWait = 1000;
constexpr int32_t kAcceptRetryWait = 10;
constexpr int32_t kStopPollWait = 100;

// Header prefixes: the field name before the colon ignores case, the rest is matched exactly.
constexpr std::string_view kContentLength = "Content-Length:";
constexpr std::string_view kTransferEncoding = "Transfer-Encoding:";
// The scheme and its space are matched exactly after the case-free name, so only Basic credentials
// are read and any other scheme is ignored.
constexpr std::string_view kAuthorization = "Authorization: Basic ";
// A value starting after more than one space keeps the extra spaces and so never equals the
// Last-Modified text.
constexpr std::string_view kModifiedSince = "If-Modified-Since: ";
constexpr std::string_view kConnection = "Connection:";
constexpr std::string_view kHost = "Host:";
constexpr std::string_view kOrigin = "Origin:";
constexpr std::string_view kReferer = "Referer:";
constexpr std::string_view kRequestedWith = "X-Requested-With:";
// Its value is passed to the POST handlers in PostContext.ownPage without being checked here.
constexpr std::string_view kOwnPage = "X-Vantrel-Request:";
constexpr std::string_view kAcceptEncoding = "Accept-Encoding:";

// The methods served; others are answered 405 (a method of HTTP) or 501 (an unknown one).
constexpr std::string_view kServedMethods = "GET, HEAD, POST";
// A well-formed method found in this list gets 405 with the Allow list; any other well-formed name
// gets 501.
constexpr std::string_view kOtherHttpMethods[] = {"PUT",     "DELETE", "OPTIONS",
                                                  "CONNECT", "TRACE",  "PATCH"};
// The Allow of the answer to a GET of an entry that only takes POST.
constexpr std::string_view kPostOnly = "POST";

// Connection options, case-insensitive; HTTP/1.0 closes after each answer unless asked not to.
constexpr std::string_view kKeepAliveOption = "keep-alive";
// Matched as a whole item of a Connection list, so "close" within another word does not count.
constexpr std::string_view kCloseOption = "close";
constexpr std::string_view kHttp10 = "HTTP/1.0";

// Types offered Last-Modified and 304: the browser application's own pages, scripts, styles
// and pictures.
constexpr const char* kConditionalTypes[] = {".htm", ".html", ".js", ".css",
                                             ".jpg", ".jpeg", ".png"};
// Matched as substrings of the lowercase path, not as suffixes: "/a.json" also contains ".js", and
// "/x.js.txt" counts as compressible too.
constexpr const char* kCompressedTypes[] = {".htm", ".html", ".json", ".js", ".xml"};

// Malformed is an empty name or one with a non-token character. Unknown is a well-formed token
// that is not listed.
enum class Method { Get, Head, Post, OtherHttp, Unknown, Malformed };

// The characters of a method name (an HTTP token).
bool IsTokenCharacter(char c) {
    // Letters, digits and the punctuation HTTP allows in a token; a space, '/' or ':' makes the
    // method Malformed.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The three served methods are matched exactly and case-sensitively, so "get" falls through to the
// token check and becomes Unknown (501).
Method MethodOf(std::string_view name) {
    if (name == "GET")
        return Method::Get;
    if (name == "HEAD")
        return Method::Head;
    if (name == "POST")
        return Method::Post;
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenCharacter))
        return Method::Malformed;
    return std::find(std::begin(kOtherHttpMethods), std::end(kOtherHttpMethods), name) !=
                   std::end(kOtherHttpMethods)
               ? Method::OtherHttp
               : Method::Unknown;
}

// Returns true when any pattern occurs anywhere in text; the patterns are short type markers, so
// the order in the array does not matter.
template <size_t N>
bool ContainsAny(const char* text, const char* const (&patterns)[N]) {
    for (const char* pattern : patterns) {
        if (std::strstr(text, pattern) != nullptr)
            return true;
    }
    return false;
}

// Whether an answer of this length to this path goes out gzipped (when compression succeeds).
bool SentCompressed(const FileName& path, int32_t length) {
    // Both tests must hold: a ".json" answer shorter than kCompressMinimum goes out plain.
    return length >= kCompressMinimum && ContainsAny(path.lower, kCompressedTypes);
}

// Locale-independent, so a desktop locale cannot change how names and paths compare.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sizes must match first, so a name that is only a prefix never counts as equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The value of a header line that begins with prefix, without the white space around it.
std::string HeaderValue(const char* line, std::string_view prefix) {
    // The caller must already have matched prefix with StartsWithHeader, since the value is read
    // from just past prefix.size() characters. For "Host:  example  " the result is "example".
    std::string_view value(line + prefix.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return std::string(value);
}

// Whether a header line begins with prefix, its field name (up to the colon) in any case.
bool StartsWithHeader(const char* line, std::string_view prefix) {
    // Characters before the colon compare without case and the colon and anything after it compare
    // exactly, so "content-length:" matches kContentLength but "Authorization: basic x" does not
    // match kAuthorization. A line that ends before the prefix does stops the loop at its
    // terminator.
    const size_t nameLength = prefix.find(':');
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (line[i] == 0)
            return false;
        const bool same =
            i < nameLength ? AsciiLower(line[i]) == AsciiLower(prefix[i]) : line[i] == prefix[i];
        if (!same)
            return false;
    }
    return true;
}

// A text of blanks only gives an empty view; otherwise the leading and trailing spaces and tabs
// are dropped.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether a q value of an Accept-Encoding entry is zero ("0", "0.", "0.000"): the coding is
// then refused.
bool IsZeroQuality(std::string_view value) {
    // Only a value starting with '0' can be zero: "0.5" has a non-zero digit after the point, and
    // "1" fails at once.
    value = Trimmed(value);
    if (value.empty() || value.front() != '0')
        return false;
    // Past the '0': nothing left ("0") means zero. A '.' followed only by zeros ("0.", "0.000")
    // also means zero.
    value.remove_prefix(1);
    if (value.empty())
        return true;
    return value.front() == '.' && value.find_first_not_of('0', 1) == std::string_view::npos;
}

// Whether an Accept-Encoding list admits gzip: named with a q above zero, or else "*" with one.
// An empty list admits no coding at all.
bool AdmitsGzip(std::string_view list) {
    // Each entry is split at ';' into a coding and its parameters, and a later entry naming the
    // same coding overrides an earlier one. "gzip;q=0, *" refuses gzip although "*" admits all,
    // because a named gzip outranks "*". "br, *;q=0.5" admits it through "*".
    int gzip = -1;  // -1 not named, 0 refused, 1 admitted
    int any = -1;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const size_t semicolon = entry.find(';');
        const std::string_view coding = Trimmed(entry.substr(0, semicolon));
        bool zero = false;
        for (std::string_view parameters =
                 semicolon == std::string_view::npos ? std::string_view() : entry.substr(semicolon);
             !parameters.empty();) {
            // Drops the ';' that opens this parameter. The rest is cut at the next ';', which
            // stays at the front for the following turn.
            parameters.remove_prefix(1);
            const size_t next = parameters.find(';');
            const std::string_view parameter = Trimmed(parameters.substr(0, next));
            parameters =
                next == std::string_view::npos ? std::string_view() : parameters.substr(next);
            // Only a "q=" parameter counts, its q in any case; when one entry holds several, the
            // last decides.
            if (parameter.size() >= 2 && AsciiLower(parameter[0]) == 'q' && parameter[1] == '=')
                zero = IsZeroQuality(parameter.substr(2));
        }
        if (EqualsIgnoringCase(coding, "gzip") || EqualsIgnoringCase(coding, "x-gzip"))
            gzip = zero ? 0 : 1;
        else if (coding == "*")
            any = zero ? 0 : 1;
    }
    // gzip, when named, decides alone. Otherwise "*" decides, and a list naming neither gives
    // false.
    return gzip >= 0 ? gzip == 1 : any == 1;
}

// Whether a comma-separated list of connection options holds option.
bool ListsOption(std::string_view options, std::string_view option) {
    // Splits at commas and trims each item, so "Keep-Alive, Upgrade" lists keep-alive in any case.
    while (!options.empty()) {
        const size_t comma = options.find(',');
        std::string_view item = options.substr(0, comma);
        const size_t first = item.find_first_not_of(" \t");
        item = first == std::string_view::npos ? std::string_view() : item.substr(first);
        // An item already cut to empty stays empty here, because npos + 1 wraps to zero.
        item = item.substr(0, item.find_last_not_of(" \t") + 1);
        if (EqualsIgnoringCase(item, option))
            return true;
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return false;
}

// Header facts gathered while HandleRequest reads the head, used for access, framing and the POST
// handlers.
struct RequestHead {
    // Set from the last Content-Length line; it stays 0 when the request sends none.
    int64_t contentLength = 0;
    bool transferCoded = false;  // the body is framed by a transfer coding (chunked)
    PostContext post;
    // Zero-filled, so without an If-Modified-Since line this compares as an empty string and never
    // equals a date.
    char modifiedSince[kModifiedSinceLength + 1] = {};
    bool keepAliveAsked = false;
    bool closeAsked = false;
    // Counts the Host lines so Admit can judge repeats; host keeps the last value.
    int32_t hostLines = 0;
    bool credentialsGiven = false;
    bool acceptEncodingSent = false;
    std::string acceptEncoding;  // every Accept-Encoding line, joined by commas
};

}  // namespace

// Fills both buffers of name. path keeps the query and is cut to kPathCapacity - 1 characters.
// lower is the path before '?' in lowercase and drives every type test. "/A.HTML?x=1" gives path
// "/A.HTML?x=1" and lower "/a.html".
void SetPath(FileName& name, std::string_view path, const char* fallback) {
    if (fallback != nullptr && (path.empty() || path == "/"))
        path = fallback;
    const size_t length = std::min(path.size(), static_cast<size_t>(kPathCapacity - 1));
    // The query is the client's to choose: "/over_view.json?.html" must not make stored text
    // a page of this origin.
    const size_t pathLength = std::min(length, path.find('?'));
    for (size_t i = 0; i < length; ++i)
        name.path[i] = path[i];
    for (size_t i = 0; i < pathLength; ++i)
        name.lower[i] = AsciiLower(path[i]);
    // Both buffers are terminated at their own lengths, since lower can be shorter than path.
    name.path[length] = 0;
    name.lower[pathLength] = 0;
}

// Each slot is tied to its own context and index, starts with socket -1, and joins the free list,
// so all slots are free at first.
CWebServer::CWebServer() : contexts_(std::make_unique<ConnectionContext[]>(kSlotCount)) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        slots_[i] = ConnectionSlot{this, -1, &contexts_[i], i};
        freeSlots_.push_back(&slots_[i]);
    }
}

CWebServer::~CWebServer() = default;

// Reason text for the log when a streamed answer is cut off.
const char* to_string(SendEnd end) {
    switch (end) {
        case SendEnd::Sent:
            return "sent";
        case SendEnd::Closed:
            return "the client closed the connection";
        case SendEnd::TooSlow:
            return "the client read too slowly";
        case SendEnd::Stopped:
            return "the server stopped";
    }
    return "?";
}

// Platform hooks with inert defaults: no waiting, no memory, no bytes moved, no listener and no
// files.
void CWebServer::Wait(int32_t) {}
char* CWebServer::Allocate(int64_t) {
    return nullptr;
}
void CWebServer::Release(char*) {}
int32_t CWebServer::Receive(int32_t, char*, int32_t, std::chrono::milliseconds) {
    return -1;
}
int32_t CWebServer::Send(int32_t, const char*, int32_t, std::chrono::milliseconds) {
    return -1;
}

// Sends from first while it has bytes, otherwise from second. Each call sends from one buffer
// only, so SendPaced loops until both are done.
int32_t CWebServer::SendPair(int32_t socket, const char* first, int32_t firstLength,
                             const char* second, int32_t secondLength,
                             std::chrono::milliseconds wait) {
    return firstLength > 0 ? Send(socket, first, firstLength, wait)
                           : Send(socket, second, secondLength, wait);
}

std::chrono::steady_clock::time_point CWebServer::Now() {
    return std::chrono::steady_clock::now();
}

// true means the silent connection was closed, so Admit lets its slot give way.
bool CWebServer::CloseIfSilent(int32_t) {
    return true;
}

bool CWebServer::OpenListener(int32_t, int32_t&) {
    return false;
}
int32_t CWebServer::AcceptClient(int32_t, int32_t&) {
    return -1;
}
void CWebServer::StartServerThread() {}
void CWebServer::StartConnectionThread(ConnectionSlot&) {}
void CWebServer::CloseSocket(int32_t) {}
bool CWebServer::OpenConnection(int32_t, std::chrono::steady_clock::time_point) {
    return true;
}
int32_t CWebServer::Authenticate(std::string_view, std::string_view, const char*) {
    return 2;
}
// 0 admits the request and any other status refuses it; here only the credentials decide, with 401
// otherwise.
AccessAnswer CWebServer::Admit(const AccessQuery& query) {
    return {query.authorised ? 0 : 401, {}, {}, 0};
}
int32_t CWebServer::GetFileSize(const char*) {
    return -1;
}
void CWebServer::GetFileTime(const char*, HttpDate& date) {
    date = kFallbackHttpDate;
}
int32_t CWebServer::ReadFile(const char*, char*, int32_t) {
    return 0;
}
// Reporting noFile false makes HandleGet go on to ask GetFileSize.
std::shared_ptr<const CachedFile> CWebServer::FindCachedFile(const char*, bool, bool& noFile) {
    noFile = false;
    return nullptr;
}
int32_t CWebServer::FindVirtualFile(const char*) {
    return -1;
}
// Passes the request context by; the default forwards to PostVirtualFile without it.
int32_t CWebServer::PostVirtualFileWith(const PostContext&, const char* path, char* body,
                                        int32_t length) {
    return PostVirtualFile(path, body, length);
}

int32_t CWebServer::AnswerVirtualPost(const PostContext&, const char*, std::string_view,
                                      PostAnswer&) {
    return 0;
}

std::string CWebServer::PeerAddress(int32_t) {
    return {};
}

int32_t CWebServer::PostVirtualFile(const char*, char*, int32_t) {
    return 0;
}
int32_t CWebServer::GetVirtualFile(const char*, char*, int32_t) {
    return 0;
}
int32_t CWebServer::OpenVirtualStream(const char*, std::unique_ptr<CAnswerStream>&) {
    return 0;
}

void CWebServer::WaitForSlot(int32_t milliseconds) {
    Wait(milliseconds);
}

// First in, first out; null when every slot is in use, and RunServer then waits and retries.
ConnectionSlot* CWebServer::TakeSlot() {
    MutexLock guard(poolLock_);
    if (freeSlots_.empty())
        return nullptr;
    ConnectionSlot* slot = freeSlots_.front();
    freeSlots_.pop_front();
    return slot;
}

// The use record is cleared before the slot rejoins the free list, so Admit never counts a stale
// record for the next connection on it.
void CWebServer::ReturnSlot(ConnectionSlot* slot) {
    MutexLock guard(poolLock_);
    uses_[slot->index] = SlotUse{};
    freeSlots_.push_back(slot);
}

// Limits each peer address to kSlotsPerAddress busy connections. At the limit, the silent
// connection from that address that has waited longest is closed to make room. The peer address
// and the time are taken before the lock is held.
bool CWebServer::Admit(ConnectionSlot& slot, int32_t socket) {
    std::string address = PeerAddress(socket);
    const auto now = Now();
    MutexLock guard(poolLock_);
    // A connection counts against its address while busy, unless it is already marked to give way.
    const auto counts = [&](const SlotUse& use) {
        return use.busy && !use.givesWay && use.address == address;
    };
    auto held = static_cast<int32_t>(std::count_if(std::begin(uses_), std::end(uses_), counts));
    // Each pass looks for the earliest silentSince among this address's silent connections that
    // still hold a socket. With none left, the new client is refused and RunServer closes it.
    while (held >= kSlotsPerAddress) {
        SlotUse* longest = nullptr;
        for (SlotUse& use : uses_) {
            if (counts(use) && use.silent && use.socket >= 0 &&
                (longest == nullptr || use.silentSince < longest->silentSince))
                longest = &use;
        }
        if (longest == nullptr)
            return false;
        // Its socket is still its own: a connection clears it under this lock before closing.
        if (CloseIfSilent(longest->socket)) {
            longest->givesWay = true;
            --held;
        } else {
            longest->silent = false;  // its request is arriving
        }
    }
    // Records the new connection under the slot's index while the lock is still held, so a
    // concurrent Admit counts it.
    uses_[slot.index] = SlotUse{true, std::move(address), socket, true, now, false};
    return true;
}

// silentSince is taken from waitStart, so the longest-silent test measures from when the wait for
// the next request began.
void CWebServer::SetSilent(ConnectionContext& context, bool silent) {
    MutexLock guard(poolLock_);
    SlotUse& use = uses_[context.slotIndex];
    use.silent = silent;
    use.silentSince = context.waitStart;
}

// A connection marked to give way gets its wait start as deadline, already past, so its next
// ReceiveWait returns 0 and ReadLine ends it. The others get a short idle limit when few slots are
// free and the normal one otherwise.
std::chrono::steady_clock::time_point CWebServer::SilentDeadline(const ConnectionContext& context) {
    MutexLock guard(poolLock_);
    if (uses_[context.slotIndex].givesWay)
        return context.waitStart;
    // The count of free slots is read under the same lock that TakeSlot and ReturnSlot use.
    const bool nearlyFull = static_cast<int32_t>(freeSlots_.size()) <= kNearlyFullFreeSlots;
    return context.waitStart + (nearlyFull ? std::chrono::milliseconds(kIdleUnderPressure)
                                           : std::chrono::milliseconds(kKeptConnectionIdle));
}

int32_t CWebServer::FreeSlotCount() {
    MutexLock guard(poolLock_);
    return static_cast<int32_t>(freeSlots_.size());
}

// Returns 0 on success. outputLength holds the room on entry and the compressed length on return.
int32_t CWebServer::Compress(char* output, int32_t& outputLength, const char* input,
                             int32_t inputLength) {
    return GzipCompress(output, outputLength, input, inputLength);
}

// Retries the listener every kListenRetryWait, checking for a stop each kStopPollWait. Then it
// serves until a stop or until the listener fails. Before it clears running, it waits for every
// slot to come back.
void CWebServer::RunServer() {
    int32_t listener = -1;
    bool listening = OpenListener(port.load(), listener);
    // The retry wait is cut into kStopPollWait steps so a stop is seen within one step.
    while (!listening && !stopRequested) {
        for (int32_t waited = 0; waited < kListenRetryWait.count() && !stopRequested;
             waited += kStopPollWait)
            Wait(kStopPollWait);
        if (!stopRequested)
            listening = OpenListener(port.load(), listener);
    }
    if (listening) {
        bool listenerOpen = true;
        ConnectionSlot* slot = nullptr;
        while (!stopRequested && listenerOpen) {
            // A slot is taken before accepting, so an accepted client always has a context ready.
            slot = TakeSlot();
            if (slot == nullptr) {
                WaitForSlot(kServerIdleWait);
                continue;
            }
            while (!stopRequested) {
                int32_t socket = -1;
                // AcceptClient gives 1 with a client, below 0 when the listener is gone, and
                // anything else when no client came yet.
                const int32_t accepted = AcceptClient(listener, socket);
                if (accepted == 1) {
                    if (!Admit(*slot, socket)) {
                        CloseSocket(socket);  // its address holds all its slots, none silent
                        continue;
                    }
                    slot->socket = socket;
                    StartConnectionThread(*slot);
                    slot = nullptr;  // the connection thread owns it now
                    break;
                }
                if (accepted < 0) {
                    listenerOpen = false;  // AcceptClient closed it
                    break;
                }
                // No client yet: poll again with the same slot after a short pause.
                Wait(kAcceptRetryWait);
            }
        }
        // A slot taken but never handed to a thread goes back, or the wait below would never end.
        if (slot != nullptr)
            ReturnSlot(slot);
        // Each connection thread returns its slot as its last step, so a full free list means all
        // connections have ended.
        while (FreeSlotCount() < kSlotCount)
            Wait(kStopPollWait);
        if (listenerOpen)
            CloseSocket(listener);
    }
    running = false;
}

// Serves one accepted socket until a request asks to close, a read or send fails, or the server
// stops. It then releases the buffers, clears the socket in the slot record, closes it and frees
// the slot.
void CWebServer::RunConnection(ConnectionSlot& slot) {
    ConnectionContext& context = *slot.context;
    context = ConnectionContext{};
    // Starts from the server setting; HandleRequest may turn it off for the rest of this
    // connection.
    context.keepAlive = keepAlive;
    context.start = context.read = context.fill = context.request;
    context.socket = slot.socket;
    context.slotIndex = slot.index;
    // The first request head is due within the deadline of the accept, so the time a TLS
    // handshake takes counts toward it; each later one within that of the answer before it.
    AwaitRequest(context);
    // AwaitRequest runs first so headDeadline is set before OpenConnection uses it.
    const bool opened = OpenConnection(context.socket, context.headDeadline);
    while (opened && !stopRequested) {
        if (HandleRequest(context) == RequestResult::Close)
            break;
        AwaitRequest(context);
    }
    // Both buffers grow across requests through Reserve and are released only here.
    Drop(context.body);
    Drop(context.packed);
    {
        // Clearing the socket under the lock before closing keeps Admit from calling CloseIfSilent
        // on a closed or reused socket number.
        MutexLock guard(poolLock_);
        uses_[slot.index].socket = -1;
    }
    CloseSocket(context.socket);
    ReturnSlot(&slot);
}

// Marks the start of a wait for the next request head and sets its deadline. The connection is
// marked silent unless pipelined bytes are already buffered.
void CWebServer::AwaitRequest(ConnectionContext& context) {
    context.waitStart = Now();
    context.headDeadline = context.waitStart + kRequestHeadDeadline;
    // Bytes of a pipelined request may wait in the buffer already.
    context.headBegun = context.fill > context.read;
    SetSilent(context, !context.headBegun);
}

// Picks how long the next Receive may wait, never below zero. Once a head has begun, the wait is
// bounded by the head deadline in kReceiveWait steps. While silent, it is bounded by the earlier
// of the head deadline and SilentDeadline, in kIdleRecheck steps, so a change in pool pressure or
// a give-way mark is seen.
std::chrono::milliseconds CWebServer::ReceiveWait(ConnectionContext& context) {
    using std::chrono::milliseconds;
    const auto now = Now();
    if (context.headBegun) {
        const auto left = std::chrono::duration_cast<milliseconds>(context.headDeadline - now);
        return std::max(milliseconds(0), std::min(left, kReceiveWait));
    }
    // SilentDeadline is read again each time because it depends on the free slot count and on
    // Admit's marks.
    const auto deadline = std::min(context.headDeadline, SilentDeadline(context));
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
    return std::max(milliseconds(0), std::min(left, kIdleRecheck));
}

// Grows only. A smaller request reuses the buffer, and a larger one drops it without copying. A
// failed Allocate leaves the buffer null with capacity 0.
char* CWebServer::Reserve(SlotBuffer& buffer, int64_t size) {
    if (buffer.capacity < size) {
        Drop(buffer);
        buffer.data = Allocate(size);
        buffer.capacity = buffer.data != nullptr ? size : 0;
    }
    return buffer.data;
}

// Resets data and capacity, so the next Reserve allocates afresh.
void CWebServer::Drop(SlotBuffer& buffer) {
    if (buffer.data != nullptr)
        Release(buffer.data);
    buffer = SlotBuffer{};
}

// Returns the next CRLF-ended line, terminated in place in the request buffer, or null on
// overflow, timeout, error or close. When no full line is buffered, the unread bytes move to the
// buffer start and more is received after them.
char* CWebServer::ReadLine(ConnectionContext& context) {
    for (;;) {
        for (char* at = context.read; at + 1 < context.fill; ++at) {
            if (at[0] == '\r' && at[1] == '\n') {
                at[0] = 0;
                char* line = context.read;
                context.read = at + 2;
                return line;
            }
        }
        // Compacting before each receive keeps all of the buffer's room for the current line.
        const auto pending = static_cast<int32_t>(context.fill - context.read);
        std::memmove(context.start, context.read, static_cast<size_t>(pending));
        context.read = context.start;
        context.fill = context.start + pending;
        // A full buffer without CRLF is a line too long to hold, and the connection ends.
        if (pending >= kRequestBufferSize)
            return nullptr;
        // A deadline already passed ends the connection without another receive.
        const std::chrono::milliseconds wait = ReceiveWait(context);
        if (wait.count() <= 0)
            return nullptr;
        const int32_t received =
            Receive(context.socket, context.fill, kRequestBufferSize - pending, wait);
        // A count beyond the room asked for is treated as a failure rather than trusted.
        if (received < 0 || received > kRequestBufferSize - pending)
            return nullptr;
        if (received == 0) {
            // A silent connection waits in short steps up to its deadline; once a request has
            // begun, a pause of the whole receive limit ends it.
            if (context.headBegun)
                return nullptr;
            continue;
        }
        if (!context.headBegun) {
            context.headBegun = true;
            SetSilent(context, false);
        }
        // The terminator after the data stops a string read of a partial line at the received
        // bytes.
        context.fill += received;
        *context.fill = 0;
    }
}

// Copies length body bytes into destination, taking the bytes already buffered after the head
// first. Each byte received earns time: the deadline is start + kBodyGrace plus have * 1000 /
// kBodyBytesPerSecond ms, so every kBodyBytesPerSecond bytes add one second. A zero or failed
// receive ends it, and the result tells whether all length bytes arrived.
bool CWebServer::ReadBody(ConnectionContext& context, char* destination, int32_t length) {
    const auto start = Now();
    const auto buffered = static_cast<int32_t>(context.fill - context.read);
    int32_t have = std::min(buffered, length);
    std::memcpy(destination, context.read, static_cast<size_t>(have));
    context.read += have;
    while (have < length) {
        const std::chrono::milliseconds earned{int64_t{have} * 1000 / kBodyBytesPerSecond};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + kBodyGrace +
                                                                                earned - Now());
        if (left.count() <= 0)
            break;
        const int32_t received = Receive(context.socket, destination + have, length - have,
                                         std::min(left, kReceiveWait));
        // 0 here means no byte within the wait step or a closed peer; either one ends the read.
        if (received <= 0 || received > length - have)
            break;
        have += received;
    }
    return have == length;
}

// Sends a header and body under the minimum-rate rule and returns whether all of it went out. On
// failure, context.sendEnd holds the reason.
bool CWebServer::SendAll(ConnectionContext& context, const char* header, int32_t headerLength,
                         const char* body, int32_t bodyLength) {
    SendPace& pace = context.pace;
    // Moves the window start forward by the time since the last send ended, so time the server
    // spends between sends does not count against the client.
    pace.windowStart += Now() - pace.lastSendEnd;
    const bool whole = SendPaced(context, header, headerLength, body, bodyLength);
    pace.lastSendEnd = Now();
    return whole;
}

bool CWebServer::SendPaced(ConnectionContext& context, const char* header, int32_t headerLength,
                           const char* body, int32_t bodyLength) {
    const int64_t total = static_cast<int64_t>(headerLength) + bodyLength;
    int64_t sent = 0;
    SendPace& pace = context.pace;
    // The deadline is windowStart + kSendFloor plus windowBytes * 1000 / kMinSendRate ms. If
    // kMinSendRate were 1000, 5000 bytes sent in the window would allow kSendFloor + 5 s. Past it,
    // the client is too slow.
    while (sent < total) {
        // Each byte sent in the window earns the time it takes at the least pace.
        const auto allowed = pace.windowStart + kSendFloor +
                             std::chrono::milliseconds(pace.windowBytes * 1000 / kMinSendRate);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(allowed - Now());
        if (left.count() <= 0) {
            context.sendEnd = SendEnd::TooSlow;
            return false;
        }
        const std::chrono::milliseconds wait = std::min(left, kReceiveWait);
        int32_t count = 0;
        // While header bytes remain, the header rest is offered with the body. sent counts through
        // the header and then the body, so the else branch resumes the body at sent -
        // headerLength.
        if (sent < headerLength) {
            const auto offset = static_cast<int32_t>(sent);
            count = SendPair(context.socket, header + offset, headerLength - offset, body,
                             bodyLength, wait);
        } else {
            const auto offset = static_cast<int32_t>(sent - headerLength);
            count = Send(context.socket, body + offset, bodyLength - offset, wait);
        }
        // A negative count means the connection is gone.
        if (count < 0) {
            context.sendEnd = SendEnd::Closed;
            return false;
        }
        if (count == 0) {
            // No room within the wait: a stop does not wait for a stalled reader.
            if (stopRequested) {
                context.sendEnd = SendEnd::Stopped;
                return false;
            }
            continue;
        }
        sent += count;
        pace.windowBytes += count;
        const auto now = Now();
        // After kSendWindow the window restarts at zero bytes, so an early burst does not buy time
        // for a later stall.
        if (now - pace.windowStart >= kSendWindow)
            pace = SendPace{now, 0, now};
    }
    return true;
}

// Inserts the configured answerHeaderLines_ into the header already built in context.header and
// returns the new header length.
int32_t CWebServer::WithAnswerLines(ConnectionContext& context, int32_t length) const {
    return InsertHeaderLines(context.header, length, answerHeaderLines_);
}

RequestResult CWebServer::SendStatus(ConnectionContext& context, int32_t code, RequestRead read,
                                     std::string_view allow) {
    // A status answer is complete in itself, so after a request read whole the connection
    // stays open as after a 200; where part of the request (a body) is left unread, the
    // connection is closed, since those bytes would be taken for the next request.
    const bool keep = read == RequestRead::Whole && context.keepAlive != 0;
    const int32_t length =
        WithAnswerLines(context, BuildStatusResponse(context.header, code, keep, allow));
    const bool sent = SendAll(context, context.header, length, nullptr, 0);
    return sent && keep ? RequestResult::Keep : RequestResult::Close;
}

// Waits answer.wait first, in kStopPollWait steps. A 401 goes through SendStatus and may keep the
// connection. Every other refusal is built from the answer and always closes.
RequestResult CWebServer::SendRefusal(ConnectionContext& context, const AccessAnswer& answer,
                                      RequestRead read) {
    // In steps through the Wait hook, so that a stop is not held up by it.
    for (int64_t left = answer.wait.count(); left > 0 && !stopRequested; left -= kStopPollWait)
        Wait(static_cast<int32_t>(std::min<int64_t>(left, kStopPollWait)));
    // Only a 401 keeps the normal status path, so a client can retry with credentials on the same
    // connection.
    if (answer.status == 401)
        return SendStatus(context, 401, read);
    const int32_t length = WithAnswerLines(context, BuildRefusal(context.header, answer));
    // The connection closes whatever the send gives, so its result is not needed.
    SendAll(context, context.header, length, nullptr, 0);
    return RequestResult::Close;
}

// Decodes the Basic value and checks the user and password against path.
int32_t CWebServer::CheckCredentials(const char* encoded, const char* path) {
    const Credentials credentials = DecodeBasicCredentials(encoded);
    return Authenticate(credentials.user, credentials.password, path);
}

// Reads one request head and answers it. The result says whether the connection stays open for
// another request. Any failed line read closes it without an answer.
RequestResult CWebServer::HandleRequest(ConnectionContext& context) {
    context.lastModified = nullptr;
    context.path = FileName{};
    // Reset with empty credentials and, since context.path was just cleared, an empty path; an
    // Authorization line may replace it below.
    context.authorised = Authenticate("", "", context.path.path);
    const auto begun = Now();
    context.pace = SendPace{begun, 0, begun};
    context.sendEnd = SendEnd::Sent;

    char* line = nullptr;
    // Empty lines before the request line are skipped.
    do {
        line = ReadLine(context);
        if (line == nullptr)
            return RequestResult::Close;
    } while (*line == 0);

    // The method runs up to the first space; a line without one is no request line.
    const std::string_view requestLine(line);
    // "GET /a HTTP/1.1" gives method "GET", path "/a" and version "HTTP/1.1". "GET /a" leaves the
    // version empty.
    const size_t methodEnd = requestLine.find(' ');
    const Method method = methodEnd == std::string_view::npos
                              ? Method::Malformed
                              : MethodOf(requestLine.substr(0, methodEnd));
    const bool served = method == Method::Get || method == Method::Head || method == Method::Post;
    const std::string_view afterMethod = methodEnd == std::string_view::npos
                                             ? std::string_view()
                                             : requestLine.substr(methodEnd + 1);
    const size_t pathEnd = afterMethod.find(' ');
    // Only GET and HEAD fall back to the index page; the path is set even for unserved methods.
    SetPath(context.path, afterMethod.substr(0, pathEnd),
            method == Method::Get || method == Method::Head ? kIndexPath.data() : nullptr);
    std::string_view version;
    if (pathEnd != std::string_view::npos) {
        version = afterMethod.substr(pathEnd + 1);
        version = version.substr(0, version.find(' '));
    }

    // Header lines are matched in this order, and a line matching none is skipped.
    RequestHead head;
    for (;;) {
        line = ReadLine(context);
        if (line == nullptr)
            return RequestResult::Close;
        if (*line == 0)
            break;
        // A later Content-Length replaces an earlier one.
        if (StartsWithHeader(line, kContentLength)) {
            head.contentLength = ReadDecimal(line + kContentLength.size());
        } else if (StartsWithHeader(line, kTransferEncoding)) {
            head.transferCoded = true;
        } else if (StartsWithHeader(line, kAuthorization)) {
            head.credentialsGiven = true;
            // Each Authorization line is checked again and the last decides; the user name is kept
            // only when it is accepted.
            context.authorised = CheckCredentials(line + kAuthorization.size(), context.path.path);
            if (context.authorised != 0)
                head.post.user = DecodeBasicCredentials(line + kAuthorization.size()).user;
        } else if (StartsWithHeader(line, kHost)) {
            head.post.host = HeaderValue(line, kHost);
            ++head.hostLines;
        } else if (StartsWithHeader(line, kOrigin)) {
            head.post.origin = HeaderValue(line, kOrigin);
        } else if (StartsWithHeader(line, kReferer)) {
            head.post.referer = HeaderValue(line, kReferer);
        } else if (StartsWithHeader(line, kRequestedWith)) {
            head.post.requestedWith = true;
        } else if (StartsWithHeader(line, kOwnPage)) {
            head.post.ownPage = HeaderValue(line, kOwnPage);
        } else if (StartsWithHeader(line, kModifiedSince)) {
            // Copies at most kModifiedSinceLength characters; the last byte of the zeroed buffer
            // keeps the string terminated.
            std::strncpy(head.modifiedSince, line + kModifiedSince.size(), kModifiedSinceLength);
        } else if (StartsWithHeader(line, kConnection)) {
            const std::string_view options(line + kConnection.size());
            // Options accumulate over all Connection lines, and "close" wins over "keep-alive"
            // below.
            head.keepAliveAsked = head.keepAliveAsked || ListsOption(options, kKeepAliveOption);
            head.closeAsked = head.closeAsked || ListsOption(options, kCloseOption);
        } else if (StartsWithHeader(line, kAcceptEncoding)) {
            // Several Accept-Encoding lines are joined into one comma list, as a single line would
            // read.
            if (head.acceptEncodingSent)
                head.acceptEncoding += ',';
            head.acceptEncodingSent = true;
            head.acceptEncoding += line + kAcceptEncoding.size();
        }
    }
    // Without Accept-Encoding a client is taken to read gzip, as browsers do; with one, gzip
    // goes only to a client that lists it.
    context.gzipAccepted = !head.acceptEncodingSent || AdmitsGzip(head.acceptEncoding);
    // A client that does not expect a persistent connection reads until the close: answer
    // with "Connection: close" and end the connection after this request.
    if (head.closeAsked || (version == kHttp10 && !head.keepAliveAsked))
        context.keepAlive = 0;
    // The server reads no body of GET or HEAD and none in a transfer coding: those bytes would be
    // taken for the next request, so a request announcing such a body is the connection's last,
    // whatever its answer.
    const bool bodyUnread =
        head.transferCoded || (method != Method::Post && head.contentLength != 0);
    // Only a POST's Content-Length body is ever read (by HandlePost). A transfer-coded body, or a
    // body on any other method, stays in the stream.
    if (bodyUnread)
        context.keepAlive = 0;
    // Unserved and malformed methods are answered before any access check.
    if (!served) {
        // The head was read whole, so the client gets its answer rather than a reset.
        const RequestRead read = bodyUnread ? RequestRead::Partly : RequestRead::Whole;
        if (method == Method::Malformed)
            return SendStatus(context, 400, read);
        return SendStatus(context, method == Method::OtherHttp ? 405 : 501, read, kServedMethods);
    }
    // Access is judged from the socket, Host lines, credentials and timing before any file or
    // handler is touched.
    AccessQuery query;
    query.socket = context.socket;
    query.host = head.post.host;
    query.hostLines = head.hostLines;
    query.credentialsGiven = head.credentialsGiven;
    query.authorised = context.authorised != 0;
    query.now = Now();
    query.headDeadline = context.headDeadline;
    if (const AccessAnswer access = Admit(query); access.status != 0) {
        // A POST body is still unread at this point, so a refused POST with a body also closes the
        // connection.
        const bool bodyLeft = bodyUnread || (method == Method::Post && head.contentLength != 0);
        return SendRefusal(context, access, bodyLeft ? RequestRead::Partly : RequestRead::Whole);
    }
    if (method == Method::Post) {
        head.post.address = PeerAddress(context.socket);
        return HandlePost(context, head.contentLength, head.post);
    }
    // HTTP/1.0 has no chunked transfer coding.
    const RequestRead read = bodyUnread ? RequestRead::Partly : RequestRead::Whole;
    // Chunked framing is offered to every version but "HTTP/1.0", an empty version included.
    return HandleGet(context, method == Method::Head, head.modifiedSince, version != kHttp10, read);
}

// Answers GET and HEAD. A file of positive size comes from the cache or disk, with Last-Modified
// for conditional types. Anything else is looked up as a virtual file. HEAD sends the header
// alone, and a matching If-Modified-Since gets 304 on GET only.
RequestResult CWebServer::HandleGet(ConnectionContext& context, bool head,
                                    const char* modifiedSince, bool chunked, RequestRead read) {
    bool notModified = false;
    bool isVirtual = false;
    bool noFile = false;
    // The compressible flag is passed to the cache. noFile set true means the cache knows there is
    // no such file, so the disk is not asked.
    const std::shared_ptr<const CachedFile> cached = FindCachedFile(
        context.path.path, ContainsAny(context.path.lower, kCompressedTypes), noFile);
    int32_t size = -1;
    if (cached != nullptr)
        size = static_cast<int32_t>(cached->plain.size());
    else if (!noFile)
        size = GetFileSize(context.path.path);
    // An empty or missing file falls through to the virtual lookup, so a zero-length disk file
    // gets 404 when no virtual file has its name.
    if (size > 0) {
        if (ContainsAny(context.path.lower, kConditionalTypes)) {
            if (cached != nullptr) {
                std::memcpy(context.dateText, cached->dateText, sizeof context.dateText);
            } else {
                HttpDate date{};
                GetFileTime(context.path.path, date);
                FormatHttpDate(date, context.dateText);
            }
            context.lastModified = context.dateText;
            // An exact text match of the two dates, not a date comparison: any other spelling of
            // the same time is sent in full.
            notModified = std::strcmp(context.dateText, modifiedSince) == 0;
        }
    } else {
        if (FindVirtualFile(context.path.path) < 0)
            return SendStatus(context, 404, read);
        isVirtual = true;
        // Until the virtual answer is made, its length is unknown. The header of a HEAD therefore
        // carries kVirtualFileCapacity, and the body buffer is reserved at that size.
        size = kVirtualFileCapacity;
    }
    const RequestResult done = context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
    if (head) {
        const int32_t length = WithAnswerLines(
            context, BuildResponseHeader(context.header, context.path.lower, size,
                                         context.lastModified, false, context.keepAlive));
        return SendAll(context, context.header, length, nullptr, 0) ? done : RequestResult::Close;
    }
    // Checked after the HEAD branch, so HEAD always gets the full header and not 304.
    if (notModified)
        return SendStatus(context, 304, read);
    // A stream, when one opens (above 0), is sent as it is made. 0 falls back to GetVirtualFile
    // below.
    if (isVirtual) {
        std::unique_ptr<CAnswerStream> stream;
        const int32_t opened = OpenVirtualStream(context.path.path, stream);
        if (opened < 0)
            return SendStatus(context, 400, read);  // refused for its parameters
        if (opened > 0)
            return SendStream(context, *stream, chunked, read);
    }

    // A cached file goes out with its cached compressed copy, if any.
    if (cached != nullptr)
        return SendBody(context, cached->plain.data(), size, cached->packed);

    // kBodySlack bytes beyond the body are reserved as well.
    char* body = Reserve(context.body, static_cast<int64_t>(size) + kBodySlack);
    if (body == nullptr)
        return RequestResult::Close;
    int32_t length = 0;
    if (isVirtual) {
        length = GetVirtualFile(context.path.path, body, kVirtualFileCapacity);
        // A GET of an entry that takes only POST gets 405 with Allow: POST.
        if (length == kGetRefusedPostOnly)
            return SendStatus(context, 405, read, kPostOnly);
        if (length > kVirtualFileCapacity)
            return RequestResult::Close;  // a handler overran its buffer
        if (length < 0)
            return SendStatus(context, 400, read);  // refused for its parameters
    } else {
        // A short or failed read closes the connection rather than sending a truncated file under
        // a header of the full size.
        length = ReadFile(context.path.path, body, size);
        if (length != size)
            length = -1;
    }
    if (length < 0)
        return RequestResult::Close;
    // Virtual answers go through the compressed-answer cache; files are compressed on each send
    // when eligible.
    if (isVirtual)
        return SendVirtualBody(context, body, length);
    return SendBody(context, body, length, {});
}

// Sends a virtual answer, reusing a compressed copy from packedAnswers_ when the same path last
// gave the same text. Only answers that are gzip-accepted, of a compressible type and size, and no
// longer than kPackedAnswerMax use the cache.
RequestResult CWebServer::SendVirtualBody(ConnectionContext& context, const char* body,
                                          int32_t length) {
    if (!context.gzipAccepted || !SentCompressed(context.path, length) || length > kPackedAnswerMax)
        return SendBody(context, body, length, {});
    const std::string_view plain(body, static_cast<size_t>(length));
    // The lookup takes the plain text as well as the path, so a cached copy is used only for
    // identical text.
    std::shared_ptr<const PackedAnswer> answer = packedAnswers_.Find(context.path.path, plain);
    if (answer == nullptr) {
        auto made = std::make_shared<PackedAnswer>();
        made->plain = plain;
        Pack(plain, made->packed);
        // Pack gave nothing, so no copy is stored; SendBody gets no packed copy and tries Compress
        // itself.
        if (made->packed.empty())
            return SendBody(context, body, length, {});
        answer = made;
        packedAnswers_.Store(context.path.path, answer);
    }
    return SendBody(context, body, length, answer->packed);
}

// Leaves packed empty when plain is shorter than kCompressMinimum or compression fails; otherwise
// packed holds the gzip bytes.
void CWebServer::Pack(std::string_view plain, std::string& packed) {
    packed.clear();
    if (static_cast<int64_t>(plain.size()) < kCompressMinimum)
        return;
    // Room for the worst case GzipBound gives, then cut to the length Compress reports.
    packed.resize(static_cast<size_t>(GzipBound(static_cast<int32_t>(plain.size()))));
    auto length = static_cast<int32_t>(packed.size());
    // On failure the resize below empties packed, which callers read as "no copy".
    if (Compress(packed.data(), length, plain.data(), static_cast<int32_t>(plain.size())) != 0)
        length = 0;
    packed.resize(static_cast<size_t>(length));
}

// Sends body plain or gzipped. The given packed copy is used when not empty. Otherwise an eligible
// body is compressed into context.packed, and a failed compression falls back to plain. The
// header's length is that of the bytes sent.
RequestResult CWebServer::SendBody(ConnectionContext& context, const char* body, int32_t length,
                                   std::string_view packed) {
    const RequestResult done = context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
    // gzip needs the client's consent, a compressible type and at least kCompressMinimum bytes.
    if (context.gzipAccepted && SentCompressed(context.path, length)) {
        int32_t packedLength = static_cast<int32_t>(packed.size());
        bool compressed = packedLength > 0;
        if (!compressed) {
            // At most kCompressCapacity bytes of output; a body that does not fit fails Compress
            // and goes plain.
            char* output = Reserve(context.packed, kCompressCapacity);
            if (output == nullptr)
                return RequestResult::Close;
            packedLength = kCompressCapacity;
            compressed = Compress(output, packedLength, body, length) == 0;
            if (compressed)
                packed = std::string_view(output, static_cast<size_t>(packedLength));
        }
        // The header flag marks the body as gzip-coded.
        if (compressed) {
            const int32_t headerLength = WithAnswerLines(
                context, BuildResponseHeader(context.header, context.path.lower, packedLength,
                                             context.lastModified, true, context.keepAlive));
            return SendAll(context, context.header, headerLength, packed.data(), packedLength)
                       ? done
                       : RequestResult::Close;
        }
    }
    const int32_t headerLength = WithAnswerLines(
        context, BuildResponseHeader(context.header, context.path.lower, length,
                                     context.lastModified, false, context.keepAlive));
    return SendAll(context, context.header, headerLength, body, length) ? done
                                                                        : RequestResult::Close;
}

// Sends a virtual stream in chunks, or through SendWholeStream when the client cannot take chunks.
// Each piece from stream.Next is framed in place and sent. An empty piece ends the answer. A
// failed piece or send ends it without the last chunk, and the cut is logged.
RequestResult CWebServer::SendStream(ConnectionContext& context, CAnswerStream& stream,
                                     bool chunked, RequestRead read) {
    if (!chunked)
        return SendWholeStream(context, stream, read);
    // A chunk is its length in hexadecimal and CR LF, the piece, and CR LF.
    constexpr int32_t kChunkHead = 10;
    // The size prefix takes at most 8 hex digits for a 32-bit length plus CR LF, which fits in
    // kChunkHead.
    constexpr int32_t kChunkTail = 2;
    const int32_t headerLength =
        WithAnswerLines(context, BuildStreamHeader(context.header, context.path.lower,
                                                   stream.DownloadName(), -1, context.keepAlive));
    // The piece sits after kChunkHead spare bytes, so its size prefix can be written just before
    // it and the chunk goes out as one block.
    char* chunk = Allocate(kChunkHead + kStreamPieceSize + kChunkTail);
    if (chunk == nullptr)
        return RequestResult::Close;
    char* piece = chunk + kChunkHead;
    bool sent = SendAll(context, context.header, headerLength, nullptr, 0);
    bool made = true;
    int64_t bodyBytes = 0;
    while (sent) {
        const int32_t length = stream.Next(piece, kStreamPieceSize);
        // A failed answer ends without its last chunk, so the client sees it incomplete.
        if (length < 0 || length > kStreamPieceSize) {
            made = false;
            break;
        }
        char size[kChunkHead + 1];
        // A 4096-byte piece gives "1000\r\n", 6 bytes, written to start 6 bytes before the piece.
        const int prefix = std::snprintf(size, sizeof size, "%x\r\n", length);
        char* start = piece - prefix;
        std::memcpy(start, size, static_cast<size_t>(prefix));
        std::memcpy(piece + length, "\r\n", kChunkTail);
        sent = SendAll(context, start, prefix + length + kChunkTail, nullptr, 0);
        // The zero-length piece has just gone out as "0\r\n\r\n", the last chunk.
        if (length == 0)
            break;
        bodyBytes += length;
    }
    Release(chunk);
    // A cut answer closes the connection, since the client cannot find where the next answer would
    // begin.
    if (!made || !sent) {
        Log(std::string("HTTP answer cut off: ") + context.path.path + " after " +
            std::to_string(bodyBytes) + " bytes (" +
            (made ? to_string(context.sendEnd) : "the answer could not be made") + ")");
        return RequestResult::Close;
    }
    return context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
}

// Collects the whole stream to send it with a length, for clients without chunked framing. A
// failing piece gets 500, and an answer longer than kVirtualFileCapacity gets 505.
RequestResult CWebServer::SendWholeStream(ConnectionContext& context, CAnswerStream& stream,
                                          RequestRead read) {
    // Up to the capacity every virtual answer gets, and one piece beyond it that tells an
    // answer too long for it.
    char* body = Reserve(context.body, int64_t{kVirtualFileCapacity} + kStreamPieceSize);
    // Each read starts at length, at most kVirtualFileCapacity, and takes at most
    // kStreamPieceSize, so it stays within the reserved buffer.
    if (body == nullptr)
        return RequestResult::Close;
    int32_t length = 0;
    for (;;) {
        // The capacity check runs after each piece, so the one extra piece reserved is the most
        // ever written past the capacity.
        const int32_t piece = stream.Next(body + length, kStreamPieceSize);
        if (piece < 0 || piece > kStreamPieceSize)
            return SendStatus(context, 500, read);
        if (piece == 0)
            break;
        length += piece;
        // Too long to be held: the client can ask again with HTTP/1.1, which takes it in chunks.
        if (length > kVirtualFileCapacity)
            return SendStatus(context, 505, read);
    }
    // The header carries the collected length and the stream's download name.
    const int32_t headerLength = WithAnswerLines(
        context, BuildStreamHeader(context.header, context.path.lower, stream.DownloadName(),
                                   length, context.keepAlive));
    if (!SendAll(context, context.header, headerLength, body, length))
        return RequestResult::Close;
    return context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
}

// Reads a POST body of bodyLength bytes and gives it to the handlers. AnswerVirtualPost may answer
// with JSON. Otherwise PostVirtualFileWith accepting it gives 200, and refusal or an incomplete
// body gives 400.
RequestResult CWebServer::HandlePost(ConnectionContext& context, int64_t bodyLength,
                                     const PostContext& post) {
    const RequestRead beforeBody = bodyLength == 0 ? RequestRead::Whole : RequestRead::Partly;
    // An oversized or negative length is refused before reading, and the unread body closes the
    // connection.
    if (bodyLength > kMaxPostBody)
        return SendStatus(context, 413, RequestRead::Partly);
    if (bodyLength < 0)
        return SendStatus(context, 400, RequestRead::Partly);
    const auto length = static_cast<int32_t>(bodyLength);
    // kPostSlack bytes beyond the body are allocated as well. On failure the body is still unread
    // unless bodyLength is 0, and beforeBody then decides whether the connection stays.
    char* body = Allocate(static_cast<int64_t>(length) + kPostSlack);
    if (body == nullptr)
        return SendStatus(context, 400, beforeBody);
    bool accepted = false;
    PostAnswer answer;
    bool answered = false;
    // The handlers run only when the whole body arrived.
    const bool whole = ReadBody(context, body, length);
    if (whole) {
        answered = AnswerVirtualPost(post, context.path.path, {body, static_cast<size_t>(length)},
                                     answer) > 0;
        // Handlers are tried in order: a JSON answer from AnswerVirtualPost wins, and
        // PostVirtualFileWith runs only without one.
        if (!answered)
            accepted = PostVirtualFileWith(post, context.path.path, body, length) > 0;
    }
    // The body is freed before any sending, so a slow client does not hold it.
    Release(body);
    if (answered)
        return SendAnswer(context, answer);
    return SendStatus(context, accepted ? 200 : 400,
                      whole ? RequestRead::Whole : RequestRead::Partly);
}

// Sends a handler's answer with its own status and a JSON header of the body's length. The
// connection stays open only with keep-alive on and the whole answer sent.
RequestResult CWebServer::SendAnswer(ConnectionContext& context, const PostAnswer& answer) {
    const auto length = static_cast<int32_t>(answer.body.size());
    const int32_t headerLength = WithAnswerLines(
        context,
        BuildJsonAnswerHeader(context.header, answer.status, length, context.keepAlive != 0));
    if (!SendAll(context, context.header, headerLength, answer.body.data(), length))
        return RequestResult::Close;
    return context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
}

}  // namespace vantrel
