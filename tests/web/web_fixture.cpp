/*
 * Builds, for each test, a scratch data folder whose html subfolder the server serves, with a
 * secret file one level above it and a symlink pointing out to that file. Login, password and port
 * 0 are saved into the config, and the virtual GET and POST routes are registered before StartWeb
 * starts CWeb on loopback and waits for it to bind. The handlers are static functions that reach
 * the fixture through the owner pointer, note the request and count their calls. GateHandler holds
 * its thread until gateOpen_ is set, which TearDown does before it destroys the server.
 */
#include "web_fixture.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "storage/data_folder.h"

namespace vantrel::test {

namespace {

// Joined with the process id in SetUp's folder name, so each fixture in a process gets a folder of
// its own.
std::atomic<int32_t> fixtureCount{0};

// Copies at most kWebTextLength characters and always sets the byte at index kWebTextLength to 0,
// so the target needs kWebTextLength + 1 bytes.
void CopyText(char* target, const char* text) {
    std::strncpy(target, text, kWebTextLength);
    target[kWebTextLength] = 0;
}

}  // namespace

void WebFixture::SetUp() {
    root_ = std::filesystem::temp_directory_path() /
            ("vantrel_web_" + std::to_string(getpid()) + "_" + std::to_string(++fixtureCount));
    // The sub folder holds page.html and gives tests a directory path inside the served folder.
    std::filesystem::create_directories(root_ / "html" / "sub");
    SetDataFolder(root_.string());
    WriteFile("html/index.html", "<html><body>index</body></html>\n");
    WriteFile("html/app.js", std::string(4096, 'j'));
    WriteFile("html/style.css", std::string(200, 'c'));
    WriteFile("html/notes.txt", "plain notes\n");
    WriteFile("html/data.bin", "xyz");
    WriteFile("html/empty.txt", "");
    WriteFile("html/sub/page.html", "<p>sub</p>");
    // Lies outside the html folder the server serves; the traversal tests look for its text in
    // answers.
    WriteFile("secret.txt", "top secret");
    // A relative link: from html/link.txt, "../secret.txt" resolves to the secret file one level
    // up.
    std::filesystem::create_symlink("../secret.txt", root_ / "html" / "link.txt");
    // Port 0 in the settings; tests read the port actually bound through BoundPort.
    SetWebSettings(kUser, kPassword, 0);

    routes_.AddGet("/sized.json", this, &SizedHandler);
    routes_.AddGet("/count.json", this, &CountingHandler);
    routes_.AddGet("/empty.txt", this, &CountingHandler);
    routes_.AddGet("/a..b.json", this, &CountingHandler);
    // A path of exactly 127 characters, the length to which a longer request path is cut.
    routes_.AddGet("/" + std::string(126, 'p'), this, &CountingHandler);
    routes_.AddGet("/gate.json", this, &GateHandler);
    routes_.AddPost("/comment.txt", this, &PostHandler);
    StartWeb();
}

// Polls every 10 ms, up to 500 times, for a bound port; the ASSERT fails the test if none appears
// within about 5 s.
void WebFixture::StartWeb() {
    web_ = std::make_unique<CWeb>(routes_, config_,
                                  WebOptions{(root_ / "html").string(), "127.0.0.1"});
    web_->Start();
    for (int i = 0; i < 500 && web_->BoundPort() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(web_->BoundPort(), 0);
}

// Opens the gate and wakes all waiters first, so a handler thread held in GateHandler can finish
// before the server is destroyed.
void WebFixture::TearDown() {
    {
        std::lock_guard lock(gateMutex_);
        gateOpen_ = true;
    }
    gateChanged_.notify_all();
    web_.reset();
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(root_, error);
}

void WebFixture::WriteFile(const std::string& relative, const std::string& content) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when the call returns.
    std::ofstream(root_ / relative, std::ios::binary) << content;
}

void WebFixture::SetWebSettings(const char* login, const char* password, uint32_t port) {
    // Edits a copy of the current settings and saves it whole. An ASSERT inside a void helper ends
    // only this call, not the test.
    RecorderSettings edited = *config_.Current();
    CopyText(edited.CFG_WEB.LOGIN, login);
    CopyText(edited.CFG_WEB.PASSWORD, password);
    edited.CFG_WEB.PORT = port;
    ASSERT_TRUE(config_.Save(edited));
}

HttpAnswer WebFixture::Fetch(const std::string& request) {
    // A fresh connection each call. EXPECT rather than ASSERT lets Read still run and report what
    // came back.
    HttpClient client(Port());
    EXPECT_TRUE(client.Send(request));
    return client.Read();
}

bool WebFixture::AllSlotsFree(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // While the server runs, its accept loop holds the slot for the next connection.
    while (web_->FreeSlotCount() < kSlotCount - 1) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Fills min(sizedLength_, capacity) bytes with a pattern set by the index and sizedSeed_. For seed
// 0, byte 0 is 'a' and byte 1 is 'h' (7 % 26 = 7). Tests call it directly to build the expected
// body, which also overwrites the noted request.
int32_t WebFixture::SizedHandler(const char* request, char* buffer, int32_t capacity, void* owner) {
    auto& self = *static_cast<WebFixture*>(owner);
    self.NoteRequest(request);
    const int32_t length = std::min(self.sizedLength_.load(), capacity);
    const int32_t seed = self.sizedSeed_.load();
    // Varied but compressible content so a broken gzip stream cannot pass by accident.
    for (int32_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>('a' + (i * 7 + i / 13 + seed) % 26);
    return length;
}

// Returns -1 when the buffer cannot hold the 8 bytes of {"ok":1}. Otherwise it copies them without
// a terminator and counts the call.
int32_t WebFixture::CountingHandler(const char* request, char* buffer, int32_t capacity,
                                    void* owner) {
    auto& self = *static_cast<WebFixture*>(owner);
    self.NoteRequest(request);
    ++self.getCalls_;
    const std::string text = "{\"ok\":1}";
    if (capacity < static_cast<int32_t>(text.size()))
        return -1;
    text.copy(buffer, text.size());
    return static_cast<int32_t>(text.size());
}

// Raises gateWaiting_ and notifies under the lock, so a test waiting on gateChanged_ learns that a
// handler has entered. It then blocks until gateOpen_ is true. Only after that is the request
// noted and answered as CountingHandler would.
int32_t WebFixture::GateHandler(const char* request, char* buffer, int32_t capacity, void* owner) {
    auto& self = *static_cast<WebFixture*>(owner);
    {
        std::unique_lock lock(self.gateMutex_);
        ++self.gateWaiting_;
        self.gateChanged_.notify_all();
        self.gateChanged_.wait(lock, [&] { return self.gateOpen_; });
    }
    return CountingHandler(request, buffer, capacity, owner);
}

// Ignores the body; records its length and returns postResult_, which tests set to 0 to make the
// handler refuse.
int32_t WebFixture::PostHandler(const char* request, char* body, int32_t length, void* owner) {
    auto& self = *static_cast<WebFixture*>(owner);
    self.NoteRequest(request);
    (void)body;
    ++self.postCalls_;
    self.postLength_ = length;
    return self.postResult_.load();
}

}  // namespace vantrel::test
