// The built-in login serves only this machine: a client in another network, made here as two
// network namespaces joined by a veth pair, is refused over IPv4 and IPv6 alike, while loopback
// clients of the server's own namespace are served. No traffic leaves the namespaces.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "config/config_base.h"
#include "config/settings_text.h"
#include "http_client.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "web/access_gate.h"
#include "web/ramfile.h"
#include "web/web.h"

namespace vantrel::test {
namespace {

// Private addresses that exist only inside the two namespaces of the test.
constexpr const char* kServerV4 = "10.213.7.1";
constexpr const char* kClientV4 = "10.213.7.2";
constexpr const char* kServerV6 = "fd00:7:7::1";
constexpr const char* kClientV6 = "fd00:7:7::2";

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A server namespace and a client namespace joined by a veth pair; removed on destruction.
class NetworkPair {
  public:
    NetworkPair() {
        const std::string id = std::to_string(getpid());
        server = "vtr-gate-s" + id;
        client = "vtr-gate-c" + id;
        serverLink_ = "vtrs" + id;
        clientLink_ = "vtrc" + id;
    }
    ~NetworkPair() {
        if (madeServer_)
            Run("ip netns delete " + server);
        if (madeClient_)
            Run("ip netns delete " + client);
    }
    NetworkPair(const NetworkPair&) = delete;
    NetworkPair& operator=(const NetworkPair&) = delete;

    // False with the step that failed.
    bool Make(std::string& why) {
        if (geteuid() != 0) {
            why = "not root";
            return false;
        }
        const auto step = [&why](const std::string& command) {
            if (!Run(command))
                why = "\"" + command + "\" failed";
            return why.empty();
        };
        madeServer_ = step("ip netns add " + server);
        madeClient_ = madeServer_ && step("ip netns add " + client);
        const std::string inServer = "ip -n " + server + " ";
        const std::string inClient = "ip -n " + client + " ";
        return madeClient_ &&
               step("ip link add " + serverLink_ + " netns " + server + " type veth peer name " +
                    clientLink_ + " netns " + client) &&
               step(inServer + "link set lo up") &&
               step(inServer + "addr add " + kServerV4 + "/30 dev " + serverLink_) &&
               step(inServer + "addr add " + kServerV6 + "/64 dev " + serverLink_ + " nodad") &&
               step(inServer + "link set " + serverLink_ + " up") &&
               step(inClient + "addr add " + kClientV4 + "/30 dev " + clientLink_) &&
               step(inClient + "addr add " + kClientV6 + "/64 dev " + clientLink_ + " nodad") &&
               step(inClient + "link set " + clientLink_ + " up");
    }

    std::string server;
    std::string client;

  private:
    std::string serverLink_;
    std::string clientLink_;
    bool madeServer_ = false;
    bool madeClient_ = false;
};

// Runs work on a thread that joined the named network namespace; the threads it starts stay
// there (a server started from it listens in that namespace).
void InNamespace(const std::string& name, const std::function<void()>& work) {
    std::thread thread([&] {
        const int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(setns(fd, CLONE_NEWNET), 0) << name;
        close(fd);
        work();
    });
    thread.join();
}

// Sends one request to address:port and reads the answer up to the close (or 10 s).
std::string Exchange(const std::string& address, int32_t port, const std::string& request) {
    sockaddr_storage peer{};
    socklen_t length = 0;
    auto& v4 = reinterpret_cast<sockaddr_in&>(peer);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(peer);
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof v6;
    }
    const int fd = socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "no socket";
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), length) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        pollfd wait{fd, POLLIN, 0};
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline && poll(&wait, 1, 200) >= 0) {
            if ((wait.revents & (POLLIN | POLLHUP)) == 0)
                continue;
            const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(count));
        }
    } else {
        answer = "no connection";
    }
    close(fd);
    return answer;
}

int32_t OkHandler(const char*, char* buffer, int32_t capacity, void*) {
    const std::string text = "{\"ok\":1}";
    if (capacity < static_cast<int32_t>(text.size()))
        return -1;
    text.copy(buffer, text.size());
    return static_cast<int32_t>(text.size());
}

std::string Status(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

int CountLines(const std::string& file, std::string_view text) {
    std::ifstream in(file);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

TEST(LoopbackGate, BuiltInLoginRefusesClientsOfAnotherNetworkUntilALoginIsSet) {
    NetworkPair network;
    std::string why;
    if (!network.Make(why))
        GTEST_SKIP() << "network namespaces cannot be made here: " << why;

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantrel_gate_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "html");
    SetDataFolder(root.string());
    CConfigBase config;
    auto edited = std::make_unique<RecorderSettings>(*config.Current());
    edited->CFG_WEB.PORT = 0;  // any free port; the login stays the built-in one
    ASSERT_TRUE(config.Save(*edited));
    CRamfile routes;
    routes.AddGet("/ok.json", nullptr, &OkHandler);
    std::unique_ptr<CWeb> web;
    // Listening on every address, as the packaged recorder does, IPv6 included.
    InNamespace(network.server, [&] {
        web = std::make_unique<CWeb>(routes, config, WebOptions{(root / "html").string()});
        web->Start();
    });
    for (int i = 0; i < 500 && web->BoundPort() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int32_t port = web->BoundPort();
    ASSERT_NE(port, 0);
    const std::string builtIn = Get("/ok.json", "admin:tulvo", "Connection: close\r\n");

    for (const char* address : {kServerV4, kServerV6}) {
        std::string answer;
        InNamespace(network.client, [&] { answer = Exchange(address, port, builtIn); });
        EXPECT_EQ(Status(answer), "HTTP/1.1 403") << address << ": " << answer;
        EXPECT_NE(answer.find("vantreld --set-login USER"), std::string::npos) << answer;
    }
    for (const char* address : {"127.0.0.1", "::1"}) {
        std::string answer;
        InNamespace(network.server, [&] { answer = Exchange(address, port, builtIn); });
        EXPECT_EQ(Status(answer), "HTTP/1.1 200") << address << ": " << answer;
    }
    EXPECT_EQ(CountLines(DataPath(kLogFileName), kBuiltInLoginLogLine), 1);

    // A login of one's own opens the network with the next request, as the settings page's does.
    SetText(edited->CFG_WEB.LOGIN, "operator");
    SetText(edited->CFG_WEB.PASSWORD, "s3cret");
    ASSERT_TRUE(config.Save(*edited));
    for (const char* address : {kServerV4, kServerV6}) {
        std::string answer;
        InNamespace(network.client, [&] {
            answer = Exchange(address, port,
                              Get("/ok.json", "operator:s3cret", "Connection: close\r\n"));
        });
        EXPECT_EQ(Status(answer), "HTTP/1.1 200") << address << ": " << answer;
    }

    web.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace
}  // namespace vantrel::test
