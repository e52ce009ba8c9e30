#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/login_throttle.h"

namespace vantrel {

struct WebSettings;

// Answered, with 403, to a client beyond this machine while the built-in login is in force.
inline constexpr std::string_view kBuiltInLoginRefusal =
    "This recorder still has its built-in login and answers only on its own machine: set a "
    "login with \"vantreld --set-login USER\" or in the HTTP settings.";
// Written to Log.txt when the web server starts with the built-in login.
inline constexpr std::string_view kBuiltInLoginLogLine =
    "The built-in login is in force: the web port answers only this machine until a login is "
    "set (vantreld --set-login USER, or the HTTP settings)";
// Answered, with 421, to a request whose Host does not name this recorder.
inline constexpr std::string_view kUnknownHostRefusal =
    "This recorder does not answer for that host name; its administrator may list the name as "
    "allowed_hosts in web.conf.";
inline constexpr std::string_view kThrottledRefusal =
    "Too many failed logins from this address: try again later.";

// The login everyone knows: the built-in one, or none at all (an empty login admits anyone).
bool IsBuiltInLogin(const WebSettings& web);

// A client's address as the socket gives it, IPv4-mapped IPv6 addresses taken as IPv4.
struct ClientAddress {
    bool loopback = false;  // 127.0.0.0/8 or ::1
    std::string text;       // as the log shows it
    // What failed logins are counted by: the address, and for IPv6 its /64 network, since one
    // host is usually given a whole one.
    std::string key;
};
// From the text of a peer address (inet_ntop's); an unknown one is not loopback.
ClientAddress ReadClientAddress(std::string_view peer);

// What the request path knows of a request once its head is read.
struct AccessQuery {
    int32_t socket = -1;
    std::string_view host;  // the Host header's value
    int32_t hostLines = 0;  // Host headers sent
    bool credentialsGiven = false;
    bool authorised = false;
    std::chrono::steady_clock::time_point now;
    std::chrono::steady_clock::time_point headDeadline;  // the connection's slot is due back
};

// The request goes on when status is 0; else it is answered with status (and text, for other
// than 401) after waiting wait, and retryAfter seconds for a 429.
struct AccessAnswer {
    int32_t status = 0;
    std::string_view text;
    std::chrono::milliseconds wait{0};
    int32_t retryAfter = 0;
};

// The checks before a request is served, in this order: the built-in login serves only this
// machine (403), the Host must name this recorder (421), and a wrong login is answered 401
// after the wait the client's failures earned, or 429 at once when that wait would hold the
// slot past its head deadline.
class CAccessGate {
  public:
    // hostNames: the names a Host may carry besides IP literals and localhost.
    explicit CAccessGate(std::vector<std::string> hostNames, CLoginThrottle::LogSink log = &Log);

    AccessAnswer Check(const AccessQuery& query, const WebSettings& web,
                       const std::function<std::string()>& peer);

  private:
    const std::vector<std::string> hostNames_;
    CLoginThrottle throttle_;
};

// A whole refusal answer with its one-line text, closing the connection; returns its length.
int32_t BuildRefusal(std::span<char> text, const AccessAnswer& answer);

}  // namespace vantrel
