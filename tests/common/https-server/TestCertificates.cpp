#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace
{
constexpr long kHourSeconds = 3600;
constexpr long kDaySeconds = 24 * kHourSeconds;

struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

KeyPtr makeKey()
{
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    require(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    require(added == 1, "adding an extension");
}

// A certificate for subjectKey named commonName, not yet signed; issuer null: self-issued.
CertificatePtr makeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer)
{
    CertificatePtr certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509* c = certificate.get();
    require(X509_set_version(c, 2) == 1, "version"); // v3: extensions
    unsigned char serial[16];
    require(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7F; // positive
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    require(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(c)) != nullptr, "serial");
    BN_free(number);
    require(X509_gmtime_adj(X509_getm_notBefore(c), -kHourSeconds) != nullptr, "validity");
    require(X509_gmtime_adj(X509_getm_notAfter(c), kDaySeconds) != nullptr, "validity");
    X509_NAME* name = X509_get_subject_name(c);
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
            "name");
    require(X509_set_issuer_name(c, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1, "issuer");
    require(X509_set_pubkey(c, subjectKey) == 1, "public key");
    return certificate;
}

std::string toPem(X509* certificate)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    require(bio != nullptr && PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string toPem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    require(bio != nullptr &&
                PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}
} // namespace

struct TestCertificateAuthority::Keys
{
    KeyPtr key;
    CertificatePtr certificate;
};

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : keys_(std::make_unique<Keys>())
{
    keys_->key = makeKey();
    keys_->certificate = makeCertificate(keys_->key.get(), commonName, nullptr);
    X509* c = keys_->certificate.get();
    addExtension(c, c, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(c, c, NID_subject_key_identifier, "hash");
    require(X509_sign(c, keys_->key.get(), EVP_sha256()) > 0, "signing");
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::certificatePem() const
{
    return toPem(keys_->certificate.get());
}

TestCredentials TestCertificateAuthority::issueLoopbackServerCertificate() const
{
    return issueServerCertificate("IP:127.0.0.1");
}

TestCredentials TestCertificateAuthority::issueServerCertificate(const std::string& subjectAltName) const
{
    const KeyPtr key = makeKey();
    const std::string commonName = subjectAltName.substr(subjectAltName.find(':') + 1);
    CertificatePtr certificate = makeCertificate(key.get(), commonName, keys_->certificate.get());
    X509* c = certificate.get();
    X509* issuer = keys_->certificate.get();
    addExtension(c, issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(c, issuer, NID_key_usage, "critical,digitalSignature");
    addExtension(c, issuer, NID_ext_key_usage, "serverAuth");
    addExtension(c, issuer, NID_subject_alt_name, subjectAltName.c_str());
    addExtension(c, issuer, NID_subject_key_identifier, "hash");
    addExtension(c, issuer, NID_authority_key_identifier, "keyid:always");
    require(X509_sign(c, keys_->key.get(), EVP_sha256()) > 0, "signing");
    return TestCredentials{toPem(c), toPem(key.get())};
}
