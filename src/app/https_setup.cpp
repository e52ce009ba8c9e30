/*
 * Decides at start-up whether the web port serves TLS. PrepareHttps loads https.conf and lets
 * --tls-cert/--tls-key override it. UseCertificate takes the chosen pair, falling back to the
 * recorder's own pair, which EnsureOwnCertificate makes when it is absent. It then loads the pair
 * into a CTlsContext and puts it, with its fingerprint, in HttpsStart. OwnCertificateNames gives
 * the names that self-signed certificate covers.
 */
#include "app/https_setup.h"

#include <unistd.h>

#include "app/daemon_options.h"
#include "app/https_settings.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/whole_file.h"
#include "web/tls_certificate_openssl.h"
#include "web/tls_session_openssl.h"

namespace vantrel {

namespace {

// Also keeps a host named localhost from being listed twice in OwnCertificateNames.
constexpr std::string_view kLocalHost = "localhost";

// Makes the recorder's own certificate unless both files are there already. The key goes
// first and owner-only, so a certificate never stands without its key. A file that is there
// but cannot be read is a fault: making a new pair over it would change the fingerprint users
// were told to trust.
bool EnsureOwnCertificate(std::string& error) {
    const FileCheck certificate = CheckFile(kOwnCertificateFile);
    const FileCheck key = CheckFile(kOwnKeyFile);
    // Both files are checked before either size is looked at, so an unreadable key is reported
    // even when the certificate reads fine.
    for (const auto& [name, check] :
         {std::pair{kOwnCertificateFile, certificate}, std::pair{kOwnKeyFile, key}}) {
        if (check.status == FileStatus::Unreadable) {
            error = std::string(name) + " " + check.reason;
            return false;
        }
    }
    // A zero size counts as missing: with either file absent or empty, a new pair is made and both
    // files are written.
    if (certificate.size > 0 && key.size > 0)
        return true;
    SelfSignedCertificate created;
    if (!CreateSelfSignedCertificate(OwnCertificateNames(), created, error))
        return false;
    if (WriteWholeFile(kOwnKeyFile, created.keyPem.data(),
                       static_cast<int64_t>(created.keyPem.size()),
                       FileVisibility::OwnerOnly) < 0 ||
        WriteWholeFile(kOwnCertificateFile, created.certificatePem.data(),
                       static_cast<int64_t>(created.certificatePem.size())) < 0) {
        error = "cannot write " + std::string(kOwnCertificateFile);
        return false;
    }
    Log("HTTPS certificate created: " + std::string(kOwnCertificateFile));
    return true;
}

// Loads the certificate and key named, or the recorder's own when none is.
bool UseCertificate(std::string certificate, std::string key, HttpsStart& start,
                    std::string& error) {
    // Naming one file without the other is refused, rather than pairing it with the recorder's
    // own.
    if (certificate.empty() != key.empty()) {
        error = "needs both a certificate and its key";
        return false;
    }
    if (certificate.empty()) {
        if (!EnsureOwnCertificate(error))
            return false;
        // The bare file names are turned into paths in the data folder for the loader.
        certificate = DataFolder() + std::string(kOwnCertificateFile);
        key = DataFolder() + std::string(kOwnKeyFile);
    }
    std::shared_ptr<const CTlsContext> tls = CTlsContext::Load(certificate, key, error);
    if (tls == nullptr)
        return false;
    // The fingerprint is taken before the move, which leaves tls empty.
    start.fingerprint = tls->Fingerprint();
    start.tls = std::move(tls);
    return true;
}

}  // namespace

std::vector<std::string> OwnCertificateNames() {
    std::vector<std::string> names;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != 0 && kLocalHost != host)
        names.emplace_back(host);
    for (std::string_view name :
         {kLocalHost, std::string_view("127.0.0.1"), std::string_view("::1")})
        names.emplace_back(name);
    return names;
}

bool PrepareHttps(const DaemonOptions& options, HttpsStart& start, std::string& error) {
    // Reset first, so every early return for plain HTTP leaves tls null.
    start = HttpsStart{};
    HttpsSettings settings;
    if (!LoadHttpsSettings(settings, error)) {
        error = std::string(kHttpsSettingsFile) + " (" + error + ")";
        return false;
    }
    // Either flag alone counts as the command line; the pair then comes wholly from it, and a lone
    // file is refused by UseCertificate.
    const bool fromCommandLine = !options.tlsCertFile.empty() || !options.tlsKeyFile.empty();
    // With HTTPS off and no flags, the port stays plain HTTP and no certificate is made.
    if (!settings.enabled && !fromCommandLine)
        return true;
    if (!UseCertificate(fromCommandLine ? options.tlsCertFile : settings.certFile,
                        fromCommandLine ? options.tlsKeyFile : settings.keyFile, start, error)) {
        error = "HTTPS " + error;
        return false;
    }
    // The HSTS age comes from https.conf even when the command line named the certificate.
    start.hstsMaxAge = settings.hstsMaxAge;
    Log("HTTPS certificate SHA-256 " + start.fingerprint);
    return true;
}

}  // namespace vantrel
