/*
 * Prepares what the web benchmarks share: the static files under root/html, the recorder's web
 * port and login, and an nginx that serves those same files from a generated config. StartNginx
 * points nginx's root at root/html, so WriteBenchFiles should run first for nginx to have anything
 * to serve. When the nginx binary is absent, StartNginx returns null before creating any folder or
 * config.
 */
#include "bench_scene.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "config/config_base.h"

namespace vantrel::bench {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

}  // namespace

void WriteBenchFiles(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "html");
    std::string script;
    // Appends numbered one-line functions until the text reaches at least 4096 bytes; the resize
    // below then trims it to exactly 4096, which may cut the last function short.
    while (script.size() < 4096)
        script += "function f" + std::to_string(script.size()) + "(a){return a+1;}\n";
    script.resize(4096);
    std::ofstream(root / "html" / "app.js") << script;
    // 199 characters plus the newline make exactly 200 bytes.
    std::ofstream(root / "html" / "style.css") << std::string(199, 'c') << "\n";
}

void SetBenchLogin(CConfigBase& config, int port) {
    // Edits a copy of the current settings, so only the port and the two credentials change before
    // saving.
    RecorderSettings edited = *config.Current();
    edited.CFG_WEB.PORT = static_cast<uint32_t>(port);
    std::snprintf(edited.CFG_WEB.LOGIN, sizeof edited.CFG_WEB.LOGIN, "user");
    std::snprintf(edited.CFG_WEB.PASSWORD, sizeof edited.CFG_WEB.PASSWORD, "pass");
    config.Save(edited);
}

std::unique_ptr<test::CChildProcess> StartNginx(const std::filesystem::path& root, int port,
                                                const NginxTls& tls) {
    if (!std::filesystem::exists(kNginx))
        return nullptr;
    const auto prefix = root / "nginx";
    std::filesystem::create_directories(prefix / "logs");
    std::ofstream conf(prefix / "nginx.conf");
    // The pid file and error log sit under the prefix passed with -p, keeping nginx's files inside
    // the scratch folder; gzip_min_length 1024 compresses the 4 KiB script but not the 200-byte
    // sheet.
    conf << "worker_processes auto;\npid " << (prefix / "nginx.pid").string() << ";\nerror_log "
         << (prefix / "logs" / "error.log").string()
         << ";\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
         << "  types { text/javascript js; text/css css; text/html html; }\n"
         << "  tcp_nodelay on;\n  keepalive_requests 1000000;\n"
         << "  gzip on;\n  gzip_comp_level 1;\n  gzip_min_length 1024;\n"
         << "  gzip_types text/javascript text/css;\n";
    // Only a non-empty certificate turns TLS on; the key is written as given.
    if (!tls.certificate.empty()) {
        conf << "  ssl_protocols TLSv1.2 TLSv1.3;\n  ssl_certificate " << tls.certificate
             << ";\n  ssl_certificate_key " << tls.key << ";\n";
    }
    conf << "  server {\n    listen 127.0.0.1:" << port << (tls.certificate.empty() ? "" : " ssl")
         << ";\n    root " << (root / "html").string() << ";\n  }\n}\n";
    // Closing flushes the config to disk before nginx reads it.
    conf.close();
    // "daemon off;" keeps nginx in the foreground, so the child process is the server itself.
    return std::make_unique<test::CChildProcess>(
        kNginx, std::vector<std::string>{"-p", prefix.string(), "-c",
                                         (prefix / "nginx.conf").string(), "-g", "daemon off;"});
}

}  // namespace vantrel::bench
