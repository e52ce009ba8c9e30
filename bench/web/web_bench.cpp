// Keep-alive throughput and latency of the HTTP server next to nginx and civetweb, all on
// loopback and driven by wrk: a 4 KiB script, a 200-byte style sheet, a 304 revalidation, and a
// virtual JSON file of about 3 KiB (ours only). Peers lacking on the machine are left out.
// After the table, "RATIO <name> <value>" lines give our rate divided by each peer's per case
// and number of connections, and the virtual file's rate divided by our style sheet's.
//
//   bench_web [benchmark flags]       run the comparison (needs wrk; nginx and civetweb optional)
//   bench_web --serve PORT SECONDS    only serve the scratch folder (for slowhttptest and such)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench_scene.h"
#include "child_process.h"
#include "config/config_base.h"
#include "json/json.h"
#include "loopback.h"
#include "peer_process.h"
#include "storage/data_folder.h"
#include "web/ramfile.h"
#include "web/web.h"
#include "wrk_run.h"

namespace vantrel::bench {
namespace {

constexpr const char* kCredentials = "dXNlcjpwYXNz";  // user:pass
constexpr int kWrkSeconds = 4;
constexpr int64_t kConnections[] = {1, 20};

struct Scene {
    std::filesystem::path root;
    std::string jsDate;  // Last-Modified of app.js as each server states it
};

int32_t OverViewHandler(const char*, char* buffer, int32_t capacity, void*) {
    // About the size of the overview answer: 16 channels with names, values and colours.
    CJson json(buffer, capacity);
    json.Begin();
    json.OpenArray("AI");
    for (int32_t i = 0; i < 16; ++i) {
        json.OpenElement();
        json.AddString("NAME", "Channel name");
        json.AddReal("VALUE", 1234.5678 + i);
        json.AddString("UNIT", "kPa");
        json.AddColor("COLOR", 0x2060a0u + static_cast<uint32_t>(i));
        json.AddInt("ZONE", i % 5);
        json.CloseObject();
    }
    json.CloseArray();
    return json.End();
}

Scene MakeScene() {
    Scene scene;
    scene.root =
        std::filesystem::temp_directory_path() / ("vantrel_web_bench_" + std::to_string(getpid()));
    WriteBenchFiles(scene.root);
    std::filesystem::create_directories(scene.root / "data");
    std::ofstream(scene.root / "html" / "index.html") << "<html></html>\n";
    std::filesystem::permissions(scene.root, std::filesystem::perms::all);
    return scene;
}

std::string LastModified(int port, const std::string& path) {
    const std::string output = RunCommand(
        "curl -sI -u user:pass http://127.0.0.1:" + std::to_string(port) + path + " 2>/dev/null");
    std::smatch match;
    const std::regex header(R"(Last-Modified: ([^\r\n]+))", std::regex::icase);
    return std::regex_search(output, match, header) ? std::string(match[1]) : std::string();
}

// Requests per second of each "<server>/<case>/<connections>" that ran, for the ratio lines.
std::map<std::string, double>& Rates() {
    static std::map<std::string, double> rates;
    return rates;
}

std::string RateKey(const std::string& server, const std::string& name, int64_t connections) {
    return server + "/" + name + "/" + std::to_string(connections);
}

void Measure(benchmark::State& state, std::string server, std::string name, int port,
             std::string path, std::string header) {
    WrkFigures figures;
    for (auto _ : state) {
        std::vector<std::string> headers{std::string("Authorization: Basic ") + kCredentials,
                                         "Accept-Encoding: gzip"};
        if (!header.empty())
            headers.push_back(header);
        figures = RunWrk("http://127.0.0.1:" + std::to_string(port) + path,
                         static_cast<int>(state.range(0)), kWrkSeconds, headers);
        state.SetIterationTime(kWrkSeconds);
    }
    if (!figures.ok) {
        state.SkipWithError("wrk gave no figures");
        return;
    }
    state.counters["req_per_s"] = figures.requestsPerSecond;
    state.counters["p50_us"] = figures.p50;
    state.counters["p99_us"] = figures.p99;
    Rates()[RateKey(server, name, state.range(0))] = figures.requestsPerSecond;
}

// One line per case and peer that both ran, "RATIO web_<case>_<connections>c_vs_<peer> <ours
// divided by the peer's rate>", and the virtual file against our own small static file.
void PrintRatios(const std::vector<std::string>& peers, const std::vector<std::string>& cases) {
    const auto& rates = Rates();
    auto print = [&](const std::string& name, const std::string& ours, const std::string& theirs) {
        const auto mine = rates.find(ours);
        const auto other = rates.find(theirs);
        if (mine != rates.end() && other != rates.end() && other->second > 0)
            std::printf("RATIO %s %.2f\n", name.c_str(), mine->second / other->second);
    };
    for (const int64_t connections : kConnections) {
        const std::string suffix = "_" + std::to_string(connections) + "c";
        for (const std::string& peer : peers) {
            for (const std::string& name : cases)
                print("web_" + name + suffix + "_vs_" + peer, RateKey("vantrel", name, connections),
                      RateKey(peer, name, connections));
        }
        print("web_virtual_json_3KiB" + suffix + "_vs_own_css_200B",
              RateKey("vantrel", "virtual_json_3KiB", connections),
              RateKey("vantrel", "css_200B", connections));
    }
    std::fflush(stdout);
}

struct Peer {
    std::string name;
    int port;
    std::unique_ptr<test::CChildProcess> process;
};

std::unique_ptr<test::CChildProcess> StartCivetweb(const Scene& scene, int port) {
    if (!std::filesystem::exists("/usr/bin/civetweb"))
        return nullptr;
    return std::make_unique<test::CChildProcess>(
        "/usr/bin/civetweb",
        std::vector<std::string>{"-document_root", (scene.root / "html").string(),
                                 "-listening_ports", "127.0.0.1:" + std::to_string(port),
                                 "-enable_keep_alive", "yes", "-tcp_nodelay", "1", "-num_threads",
                                 "20", "-keep_alive_timeout_ms", "5000"});
}

int Serve(int port, int seconds) {
    const Scene scene = MakeScene();
    SetDataFolder((scene.root / "data").string());
    CConfigBase config;
    SetBenchLogin(config, port);
    CRamfile routes;
    routes.AddGet("/over_view.json", nullptr, &OverViewHandler);
    CWeb web(routes, config, WebOptions{(scene.root / "html").string(), "127.0.0.1"});
    web.Start();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    web.Stop();
    std::filesystem::remove_all(scene.root);
    return 0;
}

}  // namespace
}  // namespace vantrel::bench

int main(int argc, char** argv) {
    using namespace vantrel;
    using namespace vantrel::bench;
    if (argc == 4 && std::string(argv[1]) == "--serve")
        return Serve(std::atoi(argv[2]), std::atoi(argv[3]));

    benchmark::Initialize(&argc, argv);
    const Scene scene = MakeScene();
    SetDataFolder((scene.root / "data").string());
    CConfigBase config;
    const int ourPort = FreeLoopbackPort();
    SetBenchLogin(config, ourPort);
    CRamfile routes;
    routes.AddGet("/over_view.json", nullptr, &OverViewHandler);
    CWeb web(routes, config, WebOptions{(scene.root / "html").string(), "127.0.0.1"});
    web.Start();

    std::vector<Peer> peers;
    peers.push_back(Peer{"vantrel", ourPort, nullptr});
    const int nginxPort = FreeLoopbackPort();
    peers.push_back(Peer{"nginx", nginxPort, StartNginx(scene.root, nginxPort)});
    const int civetPort = FreeLoopbackPort();
    peers.push_back(Peer{"civetweb", civetPort, StartCivetweb(scene, civetPort)});

    for (const Peer& peer : peers) {
        if (peer.name != "vantrel" && (!peer.process || !peer.process->Started()))
            continue;
        if (!WaitForListener(peer.port))
            continue;
        const std::string date = LastModified(peer.port, "/app.js");
        struct Case {
            const char* name;
            std::string path;
            std::string header;
        };
        std::vector<Case> cases = {{"js_4KiB", "/app.js", ""}, {"css_200B", "/style.css", ""}};
        if (!date.empty())
            cases.push_back({"revalidate_304", "/app.js", "If-Modified-Since: " + date});
        if (peer.name == "vantrel")
            cases.push_back({"virtual_json_3KiB", "/over_view.json", ""});
        for (const Case& c : cases) {
            benchmark::RegisterBenchmark((peer.name + "/" + c.name).c_str(), &Measure, peer.name,
                                         c.name, peer.port, c.path, c.header)
                ->ArgsProduct(
                    {std::vector<int64_t>(std::begin(kConnections), std::end(kConnections))})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<std::string> peerNames;
    for (const Peer& peer : peers) {
        if (peer.name != "vantrel")
            peerNames.push_back(peer.name);
    }
    PrintRatios(peerNames, {"js_4KiB", "css_200B", "revalidate_304"});
    peers.clear();
    web.Stop();
    std::filesystem::remove_all(scene.root);
    return 0;
}
