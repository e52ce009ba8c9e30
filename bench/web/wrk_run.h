#pragma once

#include <string>
#include <vector>

namespace vantrel::bench {

struct WrkFigures {
    double requestsPerSecond = 0;
    double p50 = 0;  // microseconds
    double p99 = 0;
    bool ok = false;
};

// Runs wrk against url (http:// or https://) for the seconds over that many kept-alive
// connections, each request with the header lines; its figures, ok false when it gave none.
WrkFigures RunWrk(const std::string& url, int connections, int seconds,
                  const std::vector<std::string>& headers);

}  // namespace vantrel::bench
