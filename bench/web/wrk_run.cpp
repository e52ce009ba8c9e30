/*
 * Builds a wrk command line, runs it through RunCommand with stderr merged into stdout, and reads
 * the request rate and the 50th and 99th percentile latencies out of wrk's text with regexes.
 * Percentile and Microseconds turn wrk's unit-suffixed latencies into microseconds.
 */
#include "wrk_run.h"

#include <cstdlib>
#include <regex>

#include "peer_process.h"

namespace vantrel::bench {

namespace {

double Microseconds(const std::string& value, const std::string& unit) {
    const double number = std::strtod(value.c_str(), nullptr);
    // For example "1.25" with "ms" gives 1250; any unit other than ms or s, such as us, is
    // returned unchanged.
    if (unit == "ms")
        return number * 1000;
    if (unit == "s")
        return number * 1e6;
    return number;
}

// The latency of a percentile line of wrk's distribution, in microseconds; 0 when missing.
double Percentile(const std::string& output, const char* percent) {
    // The newline and leading spaces match only the latency distribution lines, such as "    99%
    // 1.25ms".
    const std::regex line(std::string(R"(\n\s+)") + percent + R"(%\s+([0-9.]+)(us|ms|s))");
    std::smatch match;
    return std::regex_search(output, match, line) ? Microseconds(match[1], match[2]) : 0;
}

}  // namespace

WrkFigures RunWrk(const std::string& url, int connections, int seconds,
                  const std::vector<std::string>& headers) {
    // Uses two threads for more than one connection and a single thread otherwise.
    std::string command = "wrk --latency -d " + std::to_string(seconds) + "s -t " +
                          std::to_string(connections > 1 ? 2 : 1) + " -c " +
                          std::to_string(connections);
    for (const std::string& header : headers)
        command += " -H '" + header + "'";
    // With stderr merged, an error from wrk ends up in output; then no rate line matches, so the
    // rate stays 0.
    const std::string output = RunCommand(command + " " + url + " 2>&1");
    WrkFigures figures;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        figures.requestsPerSecond = std::stod(match[1]);
    figures.p50 = Percentile(output, "50");
    figures.p99 = Percentile(output, "99");
    // ok depends only on the rate: a missing percentile still leaves 0 in p50 or p99.
    figures.ok = figures.requestsPerSecond > 0;
    return figures;
}

}  // namespace vantrel::bench
