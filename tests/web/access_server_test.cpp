// The checks before an answer, over real sockets: a Host that is not this recorder is refused
// before the login is looked at, and wrong passwords are answered ever more slowly while the
// right one is answered at once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "web/login_throttle.h"
#include "web_fixture.h"

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

using AccessServerTest = WebFixture;

std::string StatusOf(const HttpAnswer& answer) {
    return answer.statusLine.substr(9, 3);
}

// A GET of /count.json with the given Host header lines.
std::string WithHosts(std::string_view hostLines, std::string_view credentials = kCredentials) {
    std::string request = "GET /count.json HTTP/1.1\r\n";
    request.append(hostLines);
    if (!credentials.empty())
        request.append("Authorization: Basic " + Base64(credentials) + "\r\n");
    return request + "\r\n";
}

TEST_F(AccessServerTest, AHostOfAnotherNameIsRefused421BeforeTheLogin) {
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"rebound name, right login", WithHosts("Host: attacker.example\r\n"), "421"},
        {"rebound name, no login", WithHosts("Host: attacker.example:80\r\n", {}), "421"},
        {"rebound name, wrong login", WithHosts("Host: attacker.example\r\n", "user:x"), "421"},
        {"two Host headers", WithHosts("Host: localhost\r\nHost: attacker.example\r\n"), "421"},
        {"localhost", WithHosts("Host: localhost:38080\r\n"), "200"},
        {"no Host at all (HTTP/1.0)",
         "GET /count.json HTTP/1.0\r\nAuthorization: Basic " + Base64(kCredentials) + "\r\n\r\n",
         "200"},
        {"a POST from a rebound name",
         "POST /comment.txt HTTP/1.1\r\nHost: attacker.example\r\nAuthorization: Basic " +
             Base64(kCredentials) + "\r\nContent-Length: 1\r\n\r\nx",
         "421"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Fetch(c.request);
        ASSERT_TRUE(answer.received) << c.name;
        EXPECT_EQ(StatusOf(answer), c.status) << c.name;
    }
    EXPECT_EQ(getCalls_.load(), 2);
    EXPECT_EQ(postCalls_.load(), 0);
}

TEST_F(AccessServerTest, WrongPasswordsSlowDownAndTheRightOneIsNever) {
    HttpClient client(Port());
    std::chrono::steady_clock::duration slowest{};
    for (int i = 0; i < kFreeFailures + 2; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(Get("/count.json", "user:guess" + std::to_string(i))));
        const HttpAnswer answer = client.Read();
        ASSERT_TRUE(answer.received) << i;
        EXPECT_EQ(StatusOf(answer), "401") << i;
        if (i == kFreeFailures + 1)
            slowest = std::chrono::steady_clock::now() - sent;
    }
    // The seventh failure waited twice the first delay.
    EXPECT_GE(slowest, 2 * kFirstDelay);
    // The right password on the same connection is served without the 1 s a further failure
    // would wait now.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Send(Get("/count.json", kCredentials)));
    EXPECT_EQ(StatusOf(client.Read()), "200");
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 4 * kFirstDelay);

    std::ifstream log(DataPath(kLogFileName));
    std::string line;
    int lines = 0;
    while (std::getline(log, line))
        lines += line.find("Login failed 5 times") != std::string::npos &&
                         line.find("127.0.0.1") != std::string::npos
                     ? 1
                     : 0;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace vantrel::test
