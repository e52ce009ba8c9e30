#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"

namespace vantrel {
class CConfigBase;
}

namespace vantrel::bench {

// The files every web server of a comparison serves from root/html: a 4 KiB script and a
// 200-byte style sheet.
void WriteBenchFiles(const std::filesystem::path& root);

// The recorder's web settings for a benchmark: the port, login "user" and password "pass".
void SetBenchLogin(CConfigBase& config, int port);

// TLS files for nginx; empty: plain HTTP.
struct NginxTls {
    std::string certificate;
    std::string key;
};

// nginx serving root/html on loopback with keep-alive and gzip set as the recorder does them;
// null when nginx is not installed.
std::unique_ptr<test::CChildProcess> StartNginx(const std::filesystem::path& root, int port,
                                                const NginxTls& tls = {});

}  // namespace vantrel::bench
