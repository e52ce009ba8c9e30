/*
 * Makes a self-signed certificate with a P-256 key for a list of names and returns the certificate
 * and key as PEM text. The first name becomes the common name, and every name goes into the
 * subject alternative names as DNS or IP. The certificate is valid from now for
 * kSelfSignedSeconds, carries a random serial and is signed with SHA-256. Every OpenSSL object is
 * owned by a unique_ptr with its free function, so each early return through Fail frees what was
 * made. Fail turns the first queued OpenSSL error into the error text.
 */
#include "web/tls_certificate_openssl.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace vantrel {

namespace {

// Ten years: a recorder's own certificate is checked by its fingerprint, not renewed.
constexpr long kSelfSignedSeconds = 10L * 365 * 24 * 3600;
// BN_RAND_TOP_ANY lets the top bit be zero, so the serial is some value below 2^127. It is
// therefore never negative and encodes in at most 16 bytes.
constexpr int kSerialBits = 127;  // positive, and as unpredictable as the CAs make theirs

// Adapts an OpenSSL free function to a unique_ptr deleter type.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePointer = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPointer = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtensionPointer =
    std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using NumberPointer = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Takes the earliest queued error and clears the rest, so a later call does not report stale ones.
// It returns false so callers can write "return Fail(...)", giving text such as "key: " followed
// by OpenSSL's error string.
bool Fail(std::string& error, const char* step) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char reason[256] = "unknown reason";
    if (code != 0)
        ERR_error_string_n(code, reason, sizeof reason);
    error = std::string(step) + ": " + reason;
    return false;
}

bool IsAddress(const std::string& name) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms.
    unsigned char address[16];
    return inet_pton(AF_INET, name.c_str(), address) == 1 ||
           inet_pton(AF_INET6, name.c_str(), address) == 1;
}

bool AddExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is named as both issuer and subject, since it signs itself, and no
    // configuration database is attached.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const ExtensionPointer extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext stores its own copy, so the local extension is freed on return either way.
    return extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Writes the random number into the certificate's existing serial field in place.
bool SetRandomSerial(X509* certificate) {
    const NumberPointer number(BN_new());
    return number != nullptr &&
           BN_rand(number.get(), kSerialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
           BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)) != nullptr;
}

std::string Pem(const BioPointer& bio) {
    char* data = nullptr;
    // data points into the BIO's own memory and is copied into the string before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string SubjectAltNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ",";
        text += (IsAddress(name) ? "IP:" : "DNS:") + name;
    }
    return text;
}

bool CreateSelfSignedCertificate(const std::vector<std::string>& names,
                                 SelfSignedCertificate& created, std::string& error) {
    // Emptied first so Fail reports an error from this call only.
    ERR_clear_error();
    if (names.empty()) {
        error = "no name for the certificate";
        return false;
    }
    const KeyPointer key(EVP_EC_gen("P-256"));
    if (key == nullptr)
        return Fail(error, "key");
    const CertificatePointer certificate(X509_new());
    // X509_gmtime_adj with 0 sets notBefore to now, and with kSelfSignedSeconds sets notAfter ten
    // years later.
    if (certificate == nullptr || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        !SetRandomSerial(certificate.get()) ||
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kSelfSignedSeconds) == nullptr ||
        X509_set_pubkey(certificate.get(), key.get()) != 1)
        return Fail(error, "certificate");
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    // The length -1 passed next makes OpenSSL measure the name up to its terminating zero.
    const auto* commonName = reinterpret_cast<const unsigned char*>(names.front().c_str());
    // Setting the issuer to the subject makes the certificate self-issued.
    if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, commonName, -1, -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), subject) != 1)
        return Fail(error, "certificate name");
    if (!AddExtension(certificate.get(), NID_subject_alt_name, SubjectAltNames(names)) ||
        !AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth"))
        return Fail(error, "certificate extensions");
    // Signing comes after all fields and extensions are set, because the signature covers them.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        return Fail(error, "signature");
    const BioPointer certificateBio(BIO_new(BIO_s_mem()));
    const BioPointer keyBio(BIO_new(BIO_s_mem()));
    // The private key is written without a cipher or password, so keyPem is plain PEM.
    if (certificateBio == nullptr || keyBio == nullptr ||
        PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1)
        return Fail(error, "PEM");
    // created is only written once every step has succeeded.
    created.certificatePem = Pem(certificateBio);
    created.keyPem = Pem(keyBio);
    return true;
}

}  // namespace vantrel
