#pragma once

#include <string>
#include <vector>

namespace vantrel {

struct SelfSignedCertificate {
    std::string certificatePem;
    std::string keyPem;  // PKCS #8, unencrypted: keep it owner-only
};

// A new EC P-256 key and a certificate signed with it for the names (host names, IPv4 and IPv6
// addresses, the first also its common name), valid for ten years from now. False with
// the reason in error.
bool CreateSelfSignedCertificate(const std::vector<std::string>& names,
                                 SelfSignedCertificate& created, std::string& error);

// The subjectAltName value for the names: "DNS:name" or "IP:address" each, joined by ",".
std::string SubjectAltNames(const std::vector<std::string>& names);

}  // namespace vantrel
