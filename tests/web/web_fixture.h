#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "config/config_base.h"
#include "http_client.h"
#include "web/ramfile.h"
#include "web/web.h"

namespace vantrel::test {

inline constexpr const char* kUser = "user";
inline constexpr const char* kPassword = "pass";
inline constexpr const char* kCredentials = "user:pass";

// A running CWeb on an ephemeral loopback port, serving a scratch html folder (with a secret
// file beside it) and a few virtual files whose behaviour the tests steer.
class WebFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& relative, const std::string& content);
    void SetWebSettings(const char* login, const char* password, uint32_t port);
    int32_t Port() const { return web_->BoundPort(); }
    // One request on a new connection.
    HttpAnswer Fetch(const std::string& request);
    // Waits until no connection holds a slot any more.
    bool AllSlotsFree(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    void StartWeb();

    static int32_t SizedHandler(const char* request, char* buffer, int32_t capacity, void* owner);
    static int32_t CountingHandler(const char* request, char* buffer, int32_t capacity,
                                   void* owner);
    static int32_t GateHandler(const char* request, char* buffer, int32_t capacity, void* owner);
    static int32_t PostHandler(const char* request, char* body, int32_t length, void* owner);

    std::filesystem::path root_;
    CConfigBase config_;
    CRamfile routes_;
    std::unique_ptr<CWeb> web_;

    std::atomic<int32_t> sizedLength_{0};
    std::atomic<int32_t> sizedSeed_{0};  // changes the sized answer's bytes, not its length
    std::atomic<int32_t> getCalls_{0};
    std::atomic<int32_t> postCalls_{0};
    std::atomic<int64_t> postLength_{-1};
    std::atomic<int32_t> postResult_{1};
    std::string LastRequest() {
        std::lock_guard lock(requestMutex_);
        return lastRequest_;
    }
    void NoteRequest(const char* request) {
        std::lock_guard lock(requestMutex_);
        lastRequest_ = request;
    }
    std::mutex requestMutex_;
    std::string lastRequest_;

    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    int32_t gateWaiting_ = 0;
};

}  // namespace vantrel::test
