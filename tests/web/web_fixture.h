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
    int32_t Port() const { return web->BoundPort(); }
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

    std::filesystem::path root;
    CConfigBase config;
    CRamfile routes;
    std::unique_ptr<CWeb> web;

    std::atomic<int32_t> sizedLength{0};
    std::atomic<int32_t> getCalls{0};
    std::atomic<int32_t> postCalls{0};
    std::atomic<int64_t> postLength{-1};
    std::atomic<int32_t> postResult{1};
    std::string LastRequest() {
        std::lock_guard lock(requestMutex);
        return lastRequest;
    }
    void NoteRequest(const char* request) {
        std::lock_guard lock(requestMutex);
        lastRequest = request;
    }
    std::mutex requestMutex;
    std::string lastRequest;

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    int32_t gateWaiting = 0;
};

}  // namespace vantrel::test
