#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// HTTPS settings of the web port, in a file of their own in the data folder: config.xml keeps
// its fixed form, and the key file named here deserves an owner-only neighbour.
inline constexpr std::string_view kHttpsSettingsFile = "https.conf";
// One year: the usual Strict-Transport-Security age. Browsers keep it only from a certificate
// they trust and never for an address typed as digits.
inline constexpr int64_t kDefaultHstsMaxAge = 31536000;

struct HttpsSettings {
    bool enabled = false;
    std::string certFile;  // PEM certificate with its chain; empty: the recorder's own
    std::string keyFile;   // PEM private key of certFile
    int64_t hstsMaxAge = kDefaultHstsMaxAge;  // 0: no Strict-Transport-Security header
};

// Reads the "key = value" text of https.conf (keys enabled, cert_file, key_file,
// hsts_max_age). False with the first fault in error.
bool ParseHttpsSettings(std::string_view text, HttpsSettings& settings, std::string& error);

// https.conf of the data folder; a missing file gives the defaults (HTTPS off), one that is
// there but cannot be read or parsed is a fault. File names in it that are not absolute are
// taken from the data folder. False with the reason in error.
bool LoadHttpsSettings(HttpsSettings& settings, std::string& error);

}  // namespace vantrel
