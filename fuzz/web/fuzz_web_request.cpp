// Feeds arbitrary bytes as one client connection through the request handling of the HTTP
// engine. Sockets, files and virtual files are replaced through the server's hooks. Every JSON
// answer must be well-formed, whatever the request carried.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/recorder_settings.h"
#include "config/settings_text.h"
#include "json/json.h"
#include "json_check.h"
#include "storage/data_folder.h"
#include "web/access_gate.h"
#include "web/basic_auth.h"
#include "web/query.h"
#include "web/ramfile.h"
#include "web/web_server.h"

namespace vantrel {
namespace {

// Larger requests (the 32 MiB virtual-file buffer, the 8 MiB gzip buffer) share buffers
// allocated once, so each input runs fast.
constexpr int64_t kSmallAllocation = 1 << 20;

// Values a computed channel can produce, finite or not.
constexpr double kSpecialValues[] = {
    std::numeric_limits<double>::quiet_NaN(),  std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),  std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(), -0.0};

// Echoes the request and its folder parameters as the trend and report handlers do, with
// every special value, scaled by a factor from the query, as numbers and as fixed texts.
int32_t JsonHandler(const char* request, char* buffer, int32_t capacity, void*) {
    CJson json(buffer, capacity);
    json.Begin();
    json.AddString("request", request);
    json.OpenArray("basedir");
    std::string level;
    for (const char* key : {"s1=", "s2=", "s3=", "s4=", "s5="}) {
        if (!GetQueryString(request, key, level))
            break;
        json.AddElement(level);
    }
    json.CloseArray();
    int32_t factor = 1;
    GetQueryInt(request, "v=", factor);
    int32_t places = 0;
    GetQueryInt(request, "p=", places);
    json.OpenArray("Pen");
    for (const double value : kSpecialValues) {
        json.OpenElement();
        json.AddReal("Real", value * factor);
        json.AddFixedText("Text", value * factor, places);
        json.CloseObject();
    }
    json.CloseArray();
    json.OpenArray("v");
    for (int32_t i = 0; i < 200; ++i)
        json.AddRealElement(i * 0.5);
    json.CloseArray();
    return json.End();
}

// Hands the request out again and again, up to "len=" bytes, in pieces of at most "n=" bytes,
// and fails once "fail=" bytes went out, as the CSV exports do; "refuse" in the request
// refuses it.
class EchoStream : public CAnswerStream {
  public:
    explicit EchoStream(const char* request) : text_(request) {
        GetQueryInt(request, "len=", total_);
        GetQueryInt(request, "n=", piece_);
        GetQueryInt(request, "fail=", failAt_);
        total_ = std::clamp<int32_t>(total_, 0, 1 << 20);
    }
    int32_t Next(char* buffer, int32_t capacity) override {
        if (failAt_ > 0 && sent_ >= failAt_)
            return -1;
        const int32_t count = std::min({total_ - sent_, capacity, std::max(piece_, 1)});
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = text_[static_cast<size_t>(sent_ + i) % text_.size()];
        sent_ += count;
        return count;
    }
    std::string DownloadName() const override { return text_; }

  private:
    std::string text_;
    int32_t total_ = 100000;
    int32_t piece_ = 65536;
    int32_t failAt_ = 0;
    int32_t sent_ = 0;
};

std::unique_ptr<CAnswerStream> StreamHandler(const char* request, void*) {
    if (std::strstr(request, "refuse") != nullptr)
        return nullptr;
    return std::make_unique<EchoStream>(request);
}

int32_t EmptyHandler(const char*, char*, int32_t, void*) {
    return 0;
}

int32_t PostHandler(const char*, char* body, int32_t length, void*) {
    return length > 0 && body[0] == 'x' ? 1 : 0;
}

class ScriptedServer : public CWebServer {
  public:
    explicit ScriptedServer(std::string_view bytes) : input_(bytes) {
        routes_.AddGet("/trend.json", nullptr, &JsonHandler);
        routes_.AddGet("/empty.json", nullptr, &EmptyHandler);
        routes_.AddPost("/comment.txt", nullptr, &PostHandler);
        routes_.AddStream("/trend.csv", nullptr, &StreamHandler);
    }

    void Serve() { RunConnection(Slot(0)); }

    char* Allocate(int64_t size) override {
        if (size <= kSmallAllocation)
            return static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (size == kCompressCapacity)
            return Packed().data();
        return size <= static_cast<int64_t>(Body().size()) ? Body().data() : nullptr;
    }
    void Release(char* buffer) override {
        if (buffer != Packed().data() && buffer != Body().data())
            std::free(buffer);
    }
    int32_t Receive(int32_t, char* buffer, int32_t capacity, std::chrono::milliseconds) override {
        if (offset_ == input_.size())
            return -1;  // the client closed
        // Chunk sizes vary so lines and bodies arrive split at many places.
        const int32_t chunk = 1 + static_cast<int32_t>((offset_ * 7 + 3) % 97);
        const auto count = static_cast<int32_t>(std::min<size_t>(
            {input_.size() - offset_, static_cast<size_t>(capacity), static_cast<size_t>(chunk)}));
        std::memcpy(buffer, input_.data() + offset_, static_cast<size_t>(count));
        offset_ += static_cast<size_t>(count);
        return count;
    }
    int32_t Send(int32_t, const char*, int32_t length, std::chrono::milliseconds) override {
        return length;
    }
    int32_t Authenticate(std::string_view user, std::string_view password, const char*) override {
        return EqualsInConstantTime(user, "user") && EqualsInConstantTime(password, "pass") ? 1 : 0;
    }
    int32_t GetFileSize(const char* path) override {
        if (std::strcmp(path, "/index.html") == 0)
            return 3000;
        if (std::strncmp(path, "/a.css", 6) == 0)
            return 10;
        return -1;
    }
    int32_t ReadFile(const char*, char* buffer, int32_t capacity) override {
        std::memset(buffer, 'h', static_cast<size_t>(capacity));
        return capacity;
    }
    int32_t FindVirtualFile(const char* path) override { return routes_.Find(path); }
    int32_t GetVirtualFile(const char* path, char* buffer, int32_t capacity) override {
        const int32_t length = routes_.Get(path, buffer, capacity);
        if (length > 0 &&
            !IsWellFormedJson(std::string_view(buffer, static_cast<size_t>(length)))) {
            std::fprintf(stderr, "malformed JSON answer to %s\n", path);
            std::abort();
        }
        // The request is echoed in the answer: text from outside must never form markup.
        const std::string_view answer(buffer, static_cast<size_t>(std::max(length, 0)));
        if (answer.find_first_of("<>&") != std::string_view::npos) {
            std::fprintf(stderr, "markup characters in the JSON answer to %s\n", path);
            std::abort();
        }
        return length;
    }
    int32_t OpenVirtualStream(const char* path, std::unique_ptr<CAnswerStream>& stream) override {
        return routes_.OpenStream(path, stream);
    }
    int32_t PostVirtualFile(const char* path, char* body, int32_t length) override {
        return routes_.Post(path, body, length);
    }
    // The recorder's checks before an answer, for a client beyond this machine; the Wait hook
    // does nothing here, so the waits of failed logins cost no time.
    AccessAnswer Admit(const AccessQuery& query) override {
        return gate_.Check(query, Login(), [] { return std::string("192.0.2.1"); });
    }

  private:
    std::string_view input_;
    size_t offset_ = 0;
    static std::vector<char>& Body() {
        // Room for an HTTP/1.0 streamed answer made whole: the capacity and one piece.
        static std::vector<char> body(kVirtualFileCapacity + kStreamPieceSize);
        return body;
    }
    static std::vector<char>& Packed() {
        static std::vector<char> packed(kCompressCapacity);
        return packed;
    }

    static const WebSettings& Login() {
        static const WebSettings login = [] {
            WebSettings web{};
            SetText(web.LOGIN, "user");
            SetText(web.PASSWORD, "pass");
            return web;
        }();
        return login;
    }

    CRamfile routes_;
    CAccessGate gate_{{"recorder"}, [](std::string_view) {}};
};

}  // namespace
}  // namespace vantrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A cut answer is logged: into a folder that does not exist, so that the runs write no file.
    static const bool noLogFile = [] {
        vantrel::SetDataFolder("/nonexistent/vantrel-fuzz");
        return true;
    }();
    (void)noLogFile;
    vantrel::ScriptedServer server(std::string_view(reinterpret_cast<const char*>(data), size));
    server.Serve();
    return 0;
}
