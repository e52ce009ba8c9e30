#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class CTlsContext;
struct DaemonOptions;

// The recorder's own certificate and key in the data folder, made when HTTPS is on without one.
inline constexpr std::string_view kOwnCertificateFile = "https_cert.pem";
inline constexpr std::string_view kOwnKeyFile = "https_key.pem";

struct HttpsStart {
    std::shared_ptr<const CTlsContext> tls;  // null: plain HTTP
    int64_t hstsMaxAge = 0;
    std::string fingerprint;  // SHA-256 of the certificate in use
};

// Decides from https.conf and --tls-cert/--tls-key whether the web port speaks HTTPS; without a
// certificate named, the recorder's own is used, made at the first start. Logs the certificate's
// fingerprint. False with the reason in error when a setting or a file is bad ("https.conf
// (reason)", "HTTPS certificate ..."): the program must then not start rather than fall back
// to plain HTTP.
bool PrepareHttps(const DaemonOptions& options, HttpsStart& start, std::string& error);

// The names the recorder's own certificate is made for: this host's name, localhost and the
// loopback addresses.
std::vector<std::string> OwnCertificateNames();

}  // namespace vantrel
