#include "web/web_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "web/basic_auth.h"
#include "web/gzip.h"
#include "web/query.h"
#include "web/ramfile.h"
#include "web/static_cache.h"

namespace vantrel {

namespace {

constexpr std::string_view kIndexPath = "/index.html";
constexpr int32_t kBodySlack = 32;  // extra bytes allocated after a response body
constexpr int32_t kPostSlack = 64;  // extra bytes allocated after a request body
constexpr int32_t kModifiedSinceLength = 29;
constexpr int32_t kServerIdleWait = 1000;
constexpr int32_t kAcceptRetryWait = 10;
constexpr int32_t kStopPollWait = 100;

// Header prefixes: the field name before the colon ignores case, the rest is matched exactly.
constexpr std::string_view kContentLength = "Content-Length:";
constexpr std::string_view kTransferEncoding = "Transfer-Encoding:";
constexpr std::string_view kAuthorization = "Authorization: Basic ";
constexpr std::string_view kModifiedSince = "If-Modified-Since: ";
constexpr std::string_view kConnection = "Connection:";
constexpr std::string_view kHost = "Host:";
constexpr std::string_view kOrigin = "Origin:";
constexpr std::string_view kReferer = "Referer:";
constexpr std::string_view kRequestedWith = "X-Requested-With:";
constexpr std::string_view kOwnPage = "X-Vantrel-Request:";

// Connection options, case-insensitive; HTTP/1.0 closes after each answer unless asked not to.
constexpr std::string_view kKeepAliveOption = "keep-alive";
constexpr std::string_view kCloseOption = "close";
constexpr std::string_view kHttp10 = "HTTP/1.0";

// Types offered Last-Modified and 304: the browser application's own pages, scripts, styles
// and pictures.
constexpr const char* kConditionalTypes[] = {".htm", ".html", ".js", ".css",
                                             ".jpg", ".jpeg", ".png"};
constexpr const char* kCompressedTypes[] = {".htm", ".html", ".json", ".js", ".xml"};

enum class Method { Get, Head, Post };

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
    return length >= kCompressMinimum && ContainsAny(path.lower, kCompressedTypes);
}

bool StartsWith(const char* line, std::string_view prefix) {
    return std::strncmp(line, prefix.data(), prefix.size()) == 0;
}

// Locale-independent, so a desktop locale cannot change how names and paths compare.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The value of a header line that begins with prefix, without the white space around it.
std::string HeaderValue(const char* line, std::string_view prefix) {
    std::string_view value(line + prefix.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return std::string(value);
}

// Whether a header line begins with prefix, its field name (up to the colon) in any case.
bool StartsWithHeader(const char* line, std::string_view prefix) {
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

// Whether a comma-separated list of connection options holds option.
bool ListsOption(std::string_view options, std::string_view option) {
    while (!options.empty()) {
        const size_t comma = options.find(',');
        std::string_view item = options.substr(0, comma);
        const size_t first = item.find_first_not_of(" \t");
        item = first == std::string_view::npos ? std::string_view() : item.substr(first);
        item = item.substr(0, item.find_last_not_of(" \t") + 1);
        if (EqualsIgnoringCase(item, option))
            return true;
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return false;
}

struct RequestHead {
    int64_t contentLength = 0;
    bool transferCoded = false;  // the body is framed by a transfer coding (chunked)
    PostContext post;
    char modifiedSince[kModifiedSinceLength + 1] = {};
    bool keepAliveAsked = false;
    bool closeAsked = false;
};

}  // namespace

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
    name.path[length] = 0;
    name.lower[pathLength] = 0;
}

CWebServer::CWebServer() : contexts_(std::make_unique<ConnectionContext[]>(kSlotCount)) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        slots_[i] = ConnectionSlot{this, -1, &contexts_[i], i};
        freeSlots_.push_back(&slots_[i]);
    }
}

CWebServer::~CWebServer() = default;

void CWebServer::Wait(int32_t) {}
char* CWebServer::Allocate(int64_t) {
    return nullptr;
}
void CWebServer::Release(char*) {}
int32_t CWebServer::Receive(int32_t, char*, int32_t) {
    return 0;
}
int32_t CWebServer::Send(int32_t, const char*, int32_t) {
    return 0;
}

int32_t CWebServer::SendPair(int32_t socket, const char* first, int32_t firstLength,
                             const char* second, int32_t secondLength) {
    return firstLength > 0 ? Send(socket, first, firstLength) : Send(socket, second, secondLength);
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
int32_t CWebServer::GetFileSize(const char*) {
    return -1;
}
void CWebServer::GetFileTime(const char*, HttpDate& date) {
    date = kFallbackHttpDate;
}
int32_t CWebServer::ReadFile(const char*, char*, int32_t) {
    return 0;
}
std::shared_ptr<const CachedFile> CWebServer::FindCachedFile(const char*, bool, bool& noFile) {
    noFile = false;
    return nullptr;
}
int32_t CWebServer::FindVirtualFile(const char*) {
    return -1;
}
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

ConnectionSlot* CWebServer::TakeSlot() {
    MutexLock guard(poolLock_);
    if (freeSlots_.empty())
        return nullptr;
    ConnectionSlot* slot = freeSlots_.front();
    freeSlots_.pop_front();
    return slot;
}

void CWebServer::ReturnSlot(ConnectionSlot* slot) {
    MutexLock guard(poolLock_);
    freeSlots_.push_back(slot);
}

int32_t CWebServer::FreeSlotCount() {
    MutexLock guard(poolLock_);
    return static_cast<int32_t>(freeSlots_.size());
}

int32_t CWebServer::Compress(char* output, int32_t& outputLength, const char* input,
                             int32_t inputLength) {
    return GzipCompress(output, outputLength, input, inputLength);
}

void CWebServer::RunServer() {
    int32_t listener = -1;
    if (OpenListener(port.load(), listener)) {
        bool listenerOpen = true;
        ConnectionSlot* slot = nullptr;
        while (!stopRequested && listenerOpen) {
            slot = TakeSlot();
            if (slot == nullptr) {
                WaitForSlot(kServerIdleWait);
                continue;
            }
            while (!stopRequested) {
                int32_t socket = -1;
                const int32_t accepted = AcceptClient(listener, socket);
                if (accepted == 1) {
                    slot->socket = socket;
                    StartConnectionThread(*slot);
                    slot = nullptr;  // the connection thread owns it now
                    break;
                }
                if (accepted < 0) {
                    listenerOpen = false;  // AcceptClient closed it
                    break;
                }
                Wait(kAcceptRetryWait);
            }
        }
        if (slot != nullptr)
            ReturnSlot(slot);
        while (FreeSlotCount() < kSlotCount)
            Wait(kStopPollWait);
        if (listenerOpen)
            CloseSocket(listener);
    }
    running = false;
}

void CWebServer::RunConnection(ConnectionSlot& slot) {
    ConnectionContext& context = *slot.context;
    context = ConnectionContext{};
    context.keepAlive = keepAlive;
    context.start = context.read = context.fill = context.request;
    context.socket = slot.socket;
    // The first request head is due within the deadline of the accept, so the time a TLS
    // handshake takes counts toward it; each later one within that of the answer before it.
    context.headDeadline = std::chrono::steady_clock::now() + kRequestHeadDeadline;
    const bool opened = OpenConnection(context.socket, context.headDeadline);
    while (opened && !stopRequested) {
        if (HandleRequest(context) == RequestResult::Close)
            break;
        context.headDeadline = std::chrono::steady_clock::now() + kRequestHeadDeadline;
    }
    Drop(context.body);
    Drop(context.packed);
    CloseSocket(context.socket);
    ReturnSlot(&slot);
}

char* CWebServer::Reserve(SlotBuffer& buffer, int64_t size) {
    if (buffer.capacity < size) {
        Drop(buffer);
        buffer.data = Allocate(size);
        buffer.capacity = buffer.data != nullptr ? size : 0;
    }
    return buffer.data;
}

void CWebServer::Drop(SlotBuffer& buffer) {
    if (buffer.data != nullptr)
        Release(buffer.data);
    buffer = SlotBuffer{};
}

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
        const auto pending = static_cast<int32_t>(context.fill - context.read);
        std::memmove(context.start, context.read, static_cast<size_t>(pending));
        context.read = context.start;
        context.fill = context.start + pending;
        if (pending >= kRequestBufferSize)
            return nullptr;
        if (std::chrono::steady_clock::now() >= context.headDeadline)
            return nullptr;
        const int32_t received =
            Receive(context.socket, context.fill, kRequestBufferSize - pending);
        if (received <= 0 || received > kRequestBufferSize - pending)
            return nullptr;
        context.fill += received;
        *context.fill = 0;
    }
}

bool CWebServer::ReadBody(ConnectionContext& context, char* destination, int32_t length) {
    const auto start = std::chrono::steady_clock::now();
    const auto buffered = static_cast<int32_t>(context.fill - context.read);
    int32_t have = std::min(buffered, length);
    std::memcpy(destination, context.read, static_cast<size_t>(have));
    context.read += have;
    while (have < length) {
        const std::chrono::milliseconds earned{int64_t{have} * 1000 / kBodyBytesPerSecond};
        if (std::chrono::steady_clock::now() >= start + kBodyGrace + earned)
            break;
        const int32_t received = Receive(context.socket, destination + have, length - have);
        if (received <= 0 || received > length - have)
            break;
        have += received;
    }
    return have == length;
}

bool CWebServer::SendAll(ConnectionContext& context, const char* header, int32_t headerLength,
                         const char* body, int32_t bodyLength) {
    const int64_t total = static_cast<int64_t>(headerLength) + bodyLength;
    int64_t sent = 0;
    while (sent < total) {
        int32_t count = 0;
        if (sent < headerLength) {
            const auto offset = static_cast<int32_t>(sent);
            count =
                SendPair(context.socket, header + offset, headerLength - offset, body, bodyLength);
        } else {
            const auto offset = static_cast<int32_t>(sent - headerLength);
            count = Send(context.socket, body + offset, bodyLength - offset);
        }
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

int32_t CWebServer::WithAnswerLines(ConnectionContext& context, int32_t length) const {
    return InsertHeaderLines(context.header, length, answerHeaderLines_);
}

RequestResult CWebServer::SendStatus(ConnectionContext& context, int32_t code, RequestRead read) {
    // A status answer is complete in itself, so after a request read whole the connection
    // stays open as after a 200; where part of the request (a body) is left unread, the
    // connection is closed, since those bytes would be taken for the next request.
    const bool keep = read == RequestRead::Whole && context.keepAlive != 0;
    const int32_t length =
        WithAnswerLines(context, BuildStatusResponse(context.header, code, keep));
    const bool sent = SendAll(context, context.header, length, nullptr, 0);
    return sent && keep ? RequestResult::Keep : RequestResult::Close;
}

int32_t CWebServer::CheckCredentials(const char* encoded, const char* path) {
    const Credentials credentials = DecodeBasicCredentials(encoded);
    return Authenticate(credentials.user, credentials.password, path);
}

RequestResult CWebServer::HandleRequest(ConnectionContext& context) {
    context.lastModified = nullptr;
    context.path = FileName{};
    context.authorised = Authenticate("", "", context.path.path);

    char* line = nullptr;
    do {
        line = ReadLine(context);
        if (line == nullptr)
            return RequestResult::Close;
    } while (*line == 0);

    Method method = Method::Get;
    const char* rest = nullptr;
    if (StartsWith(line, "GET ")) {
        rest = line + 4;
    } else if (StartsWith(line, "HEAD ")) {
        method = Method::Head;
        rest = line + 5;
    } else if (StartsWith(line, "POST ")) {
        method = Method::Post;
        rest = line + 5;
    } else {
        return RequestResult::Close;
    }
    const std::string_view afterMethod(rest);
    const size_t pathEnd = afterMethod.find(' ');
    SetPath(context.path, afterMethod.substr(0, pathEnd),
            method == Method::Post ? nullptr : kIndexPath.data());
    std::string_view version;
    if (pathEnd != std::string_view::npos) {
        version = afterMethod.substr(pathEnd + 1);
        version = version.substr(0, version.find(' '));
    }

    RequestHead head;
    for (;;) {
        line = ReadLine(context);
        if (line == nullptr)
            return RequestResult::Close;
        if (*line == 0)
            break;
        if (StartsWithHeader(line, kContentLength)) {
            head.contentLength = ReadDecimal(line + kContentLength.size());
        } else if (StartsWithHeader(line, kTransferEncoding)) {
            head.transferCoded = true;
        } else if (StartsWithHeader(line, kAuthorization)) {
            context.authorised = CheckCredentials(line + kAuthorization.size(), context.path.path);
            if (context.authorised != 0)
                head.post.user = DecodeBasicCredentials(line + kAuthorization.size()).user;
        } else if (StartsWithHeader(line, kHost)) {
            head.post.host = HeaderValue(line, kHost);
        } else if (StartsWithHeader(line, kOrigin)) {
            head.post.origin = HeaderValue(line, kOrigin);
        } else if (StartsWithHeader(line, kReferer)) {
            head.post.referer = HeaderValue(line, kReferer);
        } else if (StartsWithHeader(line, kRequestedWith)) {
            head.post.requestedWith = true;
        } else if (StartsWithHeader(line, kOwnPage)) {
            head.post.ownPage = HeaderValue(line, kOwnPage);
        } else if (StartsWithHeader(line, kModifiedSince)) {
            std::strncpy(head.modifiedSince, line + kModifiedSince.size(), kModifiedSinceLength);
        } else if (StartsWithHeader(line, kConnection)) {
            const std::string_view options(line + kConnection.size());
            head.keepAliveAsked = head.keepAliveAsked || ListsOption(options, kKeepAliveOption);
            head.closeAsked = head.closeAsked || ListsOption(options, kCloseOption);
        }
    }
    // A client that does not expect a persistent connection reads until the close: answer
    // with "Connection: close" and end the connection after this request.
    if (head.closeAsked || (version == kHttp10 && !head.keepAliveAsked))
        context.keepAlive = 0;
    // The server reads no body of GET or HEAD and none in a transfer coding: those bytes would be
    // taken for the next request, so a request announcing such a body is the connection's last,
    // whatever its answer.
    const bool bodyUnread =
        head.transferCoded || (method != Method::Post && head.contentLength != 0);
    if (bodyUnread)
        context.keepAlive = 0;
    if (method == Method::Post) {
        head.post.address = PeerAddress(context.socket);
        return HandlePost(context, head.contentLength, head.post);
    }
    // HTTP/1.0 has no chunked transfer coding.
    const RequestRead read = bodyUnread ? RequestRead::Partly : RequestRead::Whole;
    return HandleGet(context, method == Method::Head, head.modifiedSince, version != kHttp10, read);
}

RequestResult CWebServer::HandleGet(ConnectionContext& context, bool head,
                                    const char* modifiedSince, bool chunked, RequestRead read) {
    if (context.authorised == 0)
        return SendStatus(context, 401, read);
    bool notModified = false;
    bool isVirtual = false;
    bool noFile = false;
    const std::shared_ptr<const CachedFile> cached = FindCachedFile(
        context.path.path, ContainsAny(context.path.lower, kCompressedTypes), noFile);
    int32_t size = -1;
    if (cached != nullptr)
        size = static_cast<int32_t>(cached->plain.size());
    else if (!noFile)
        size = GetFileSize(context.path.path);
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
            notModified = std::strcmp(context.dateText, modifiedSince) == 0;
        }
    } else {
        if (FindVirtualFile(context.path.path) < 0)
            return SendStatus(context, 404, read);
        isVirtual = true;
        size = kVirtualFileCapacity;
    }
    const RequestResult done = context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
    if (head) {
        const int32_t length = WithAnswerLines(
            context, BuildResponseHeader(context.header, context.path.lower, size,
                                         context.lastModified, false, context.keepAlive));
        return SendAll(context, context.header, length, nullptr, 0) ? done : RequestResult::Close;
    }
    if (notModified)
        return SendStatus(context, 304, read);
    if (isVirtual) {
        std::unique_ptr<CAnswerStream> stream;
        const int32_t opened = OpenVirtualStream(context.path.path, stream);
        if (opened < 0)
            return RequestResult::Close;
        if (opened > 0)
            return SendStream(context, *stream, chunked);
    }

    if (cached != nullptr)
        return SendBody(context, cached->plain.data(), size, cached->packed);

    char* body = Reserve(context.body, static_cast<int64_t>(size) + kBodySlack);
    if (body == nullptr)
        return RequestResult::Close;
    int32_t length = 0;
    if (isVirtual) {
        length = GetVirtualFile(context.path.path, body, kVirtualFileCapacity);
        if (length == kGetRefusedPostOnly)
            return SendStatus(context, 405, read);
        if (length > kVirtualFileCapacity)
            length = -1;  // a handler overran its buffer
    } else {
        length = ReadFile(context.path.path, body, size);
        if (length != size)
            length = -1;
    }
    if (length < 0)
        return RequestResult::Close;
    if (isVirtual)
        return SendVirtualBody(context, body, length);
    return SendBody(context, body, length, {});
}

RequestResult CWebServer::SendVirtualBody(ConnectionContext& context, const char* body,
                                          int32_t length) {
    if (!SentCompressed(context.path, length) || length > kPackedAnswerMax)
        return SendBody(context, body, length, {});
    const std::string_view plain(body, static_cast<size_t>(length));
    std::shared_ptr<const PackedAnswer> answer = packedAnswers_.Find(context.path.path, plain);
    if (answer == nullptr) {
        auto made = std::make_shared<PackedAnswer>();
        made->plain = plain;
        Pack(plain, made->packed);
        if (made->packed.empty())
            return SendBody(context, body, length, {});
        answer = made;
        packedAnswers_.Store(context.path.path, answer);
    }
    return SendBody(context, body, length, answer->packed);
}

void CWebServer::Pack(std::string_view plain, std::string& packed) {
    packed.clear();
    if (static_cast<int64_t>(plain.size()) < kCompressMinimum)
        return;
    packed.resize(static_cast<size_t>(GzipBound(static_cast<int32_t>(plain.size()))));
    auto length = static_cast<int32_t>(packed.size());
    if (Compress(packed.data(), length, plain.data(), static_cast<int32_t>(plain.size())) != 0)
        length = 0;
    packed.resize(static_cast<size_t>(length));
}

RequestResult CWebServer::SendBody(ConnectionContext& context, const char* body, int32_t length,
                                   std::string_view packed) {
    const RequestResult done = context.keepAlive != 0 ? RequestResult::Keep : RequestResult::Close;
    if (SentCompressed(context.path, length)) {
        int32_t packedLength = static_cast<int32_t>(packed.size());
        bool compressed = packedLength > 0;
        if (!compressed) {
            char* output = Reserve(context.packed, kCompressCapacity);
            if (output == nullptr)
                return RequestResult::Close;
            packedLength = kCompressCapacity;
            compressed = Compress(output, packedLength, body, length) == 0;
            if (compressed)
                packed = std::string_view(output, static_cast<size_t>(packedLength));
        }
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

RequestResult CWebServer::SendStream(ConnectionContext& context, CAnswerStream& stream,
                                     bool chunked) {
    // A chunk is its length in hexadecimal and CR LF, the piece, and CR LF.
    constexpr int32_t kChunkHead = 10;
    constexpr int32_t kChunkTail = 2;
    if (!chunked)
        context.keepAlive = 0;
    const int32_t headerLength = WithAnswerLines(
        context, BuildStreamHeader(context.header, context.path.lower, stream.DownloadName(),
                                   chunked, context.keepAlive));
    if (!SendAll(context, context.header, headerLength, nullptr, 0))
        return RequestResult::Close;
    char* chunk = Allocate(kChunkHead + kStreamPieceSize + kChunkTail);
    if (chunk == nullptr)
        return RequestResult::Close;
    char* piece = chunk + kChunkHead;
    bool sent = true;
    for (;;) {
        const int32_t length = stream.Next(piece, kStreamPieceSize);
        // A failed answer ends without its last chunk, so the client sees it incomplete.
        if (length < 0 || length > kStreamPieceSize) {
            sent = false;
            break;
        }
        if (!chunked) {
            if (length == 0)
                break;
            sent = SendAll(context, piece, length, nullptr, 0);
        } else {
            char size[kChunkHead + 1];
            const int prefix = std::snprintf(size, sizeof size, "%x\r\n", length);
            char* start = piece - prefix;
            std::memcpy(start, size, static_cast<size_t>(prefix));
            std::memcpy(piece + length, "\r\n", kChunkTail);
            sent = SendAll(context, start, prefix + length + kChunkTail, nullptr, 0);
        }
        if (!sent || length == 0)
            break;
    }
    Release(chunk);
    if (!sent || context.keepAlive == 0)
        return RequestResult::Close;
    return RequestResult::Keep;
}

RequestResult CWebServer::HandlePost(ConnectionContext& context, int64_t bodyLength,
                                     const PostContext& post) {
    const RequestRead beforeBody = bodyLength == 0 ? RequestRead::Whole : RequestRead::Partly;
    if (context.authorised == 0)
        return SendStatus(context, 401, beforeBody);
    if (bodyLength > kMaxPostBody)
        return SendStatus(context, 413, RequestRead::Partly);
    if (bodyLength < 0)
        return SendStatus(context, 400, RequestRead::Partly);
    const auto length = static_cast<int32_t>(bodyLength);
    char* body = Allocate(static_cast<int64_t>(length) + kPostSlack);
    if (body == nullptr)
        return SendStatus(context, 400, beforeBody);
    bool accepted = false;
    PostAnswer answer;
    bool answered = false;
    const bool whole = ReadBody(context, body, length);
    if (whole) {
        answered = AnswerVirtualPost(post, context.path.path, {body, static_cast<size_t>(length)},
                                     answer) > 0;
        if (!answered)
            accepted = PostVirtualFileWith(post, context.path.path, body, length) > 0;
    }
    Release(body);
    if (answered)
        return SendAnswer(context, answer);
    return SendStatus(context, accepted ? 200 : 400,
                      whole ? RequestRead::Whole : RequestRead::Partly);
}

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
