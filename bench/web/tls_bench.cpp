// Keep-alive throughput and latency over HTTPS next to nginx's TLS on the same files, both on
// loopback with the same certificate and driven by wrk over TLS 1.3: a 4 KiB script (gzip) and
// a 200-byte style sheet, over one and over twenty connections. Prints each figure, then
// "RATIO <name> <ours / nginx's>" lines: above 1 means more requests per second, or a longer
// p99, than nginx.
//
//   bench_web_tls      (needs wrk and nginx)
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "config/config_base.h"
#include "loopback.h"
#include "peer_process.h"
#include "storage/data_folder.h"
#include "web/ramfile.h"
#include "web/tls_certificate_openssl.h"
#include "web/tls_session_openssl.h"
#include "web/web.h"
#include "wrk_run.h"

namespace vantrel::bench {
namespace {

constexpr int kWrkSeconds = 4;
constexpr const char* kAuthorization = "Authorization: Basic dXNlcjpwYXNz";  // user:pass

struct Scene {
    std::filesystem::path root;
    std::string certificate;
    std::string key;
};

bool MakeScene(Scene& scene) {
    scene.root =
        std::filesystem::temp_directory_path() / ("vantrel_tls_bench_" + std::to_string(getpid()));
    WriteBenchFiles(scene.root);
    std::filesystem::create_directories(scene.root / "data");
    SelfSignedCertificate created;
    std::string error;
    if (!CreateSelfSignedCertificate({"localhost", "127.0.0.1"}, created, error)) {
        std::fprintf(stderr, "bench_web_tls: %s\n", error.c_str());
        return false;
    }
    scene.certificate = (scene.root / "cert.pem").string();
    scene.key = (scene.root / "key.pem").string();
    std::ofstream(scene.certificate) << created.certificatePem;
    std::ofstream(scene.key) << created.keyPem;
    std::filesystem::permissions(scene.root, std::filesystem::perms::all);
    return true;
}

int Run() {
    // wrk leaves its connections at the end of each run, in the middle of answers.
    std::signal(SIGPIPE, SIG_IGN);
    if (RunCommand("command -v wrk").empty()) {
        std::fputs("bench_web_tls: needs wrk and nginx (scripts/install-deps.sh --bench)\n",
                   stderr);
        return 1;
    }
    Scene scene;
    if (!MakeScene(scene))
        return 1;
    SetDataFolder((scene.root / "data").string());
    CConfigBase config;
    const int ourPort = FreeLoopbackPort();
    SetBenchLogin(config, ourPort);
    std::string error;
    WebOptions options((scene.root / "html").string(), "127.0.0.1");
    options.tls = CTlsContext::Load(scene.certificate, scene.key, error);
    CRamfile routes;
    CWeb web(routes, config, std::move(options));
    web.Start();
    const int nginxPort = FreeLoopbackPort();
    const auto nginx = StartNginx(scene.root, nginxPort, {scene.certificate, scene.key});
    if (nginx == nullptr || !WaitForListener(ourPort) || !WaitForListener(nginxPort)) {
        std::fputs(
            "bench_web_tls: a server did not start (nginx: scripts/install-deps.sh --bench)\n",
            stderr);
        return 1;
    }

    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {{"js_4KiB", "/app.js"}, {"css_200B", "/style.css"}};
    const std::vector<std::string> headers = {kAuthorization, "Accept-Encoding: gzip"};
    std::vector<std::string> ratios;
    for (const Case& c : cases) {
        for (const int connections : {1, 20}) {
            const auto url = [&](int port) {
                return "https://127.0.0.1:" + std::to_string(port) + c.path;
            };
            const WrkFigures ours = RunWrk(url(ourPort), connections, kWrkSeconds, headers);
            const WrkFigures theirs = RunWrk(url(nginxPort), connections, kWrkSeconds, headers);
            const std::string name =
                std::string("tls_") + c.name + "_c" + std::to_string(connections);
            std::printf("%-20s vantrel %9.0f req/s p99 %7.0f us   nginx %9.0f req/s p99 %7.0f us\n",
                        name.c_str(), ours.requestsPerSecond, ours.p99, theirs.requestsPerSecond,
                        theirs.p99);
            if (!ours.ok || !theirs.ok)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "RATIO %s_req_per_s %.3f\nRATIO %s_p99 %.3f\n",
                          name.c_str(), ours.requestsPerSecond / theirs.requestsPerSecond,
                          name.c_str(), theirs.p99 > 0 ? ours.p99 / theirs.p99 : 0.0);
            ratios.emplace_back(line);
        }
    }
    for (const std::string& line : ratios)
        std::fputs(line.c_str(), stdout);
    web.Stop();
    std::filesystem::remove_all(scene.root);
    return ratios.size() == std::size(cases) * 2 ? 0 : 1;
}

}  // namespace
}  // namespace vantrel::bench

int main() {
    return vantrel::bench::Run();
}
