#pragma once

#include <memory>
#include <string>

// Throw-away certificates for tests that talk TLS to a server of their own: an authority and the
// server certificates it signs, all with fresh P-256 keys, valid from an hour ago for one day.

// A certificate and its private key, PEM.
struct TestCredentials
{
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority
{
public:
    // A self-signed authority named commonName.
    explicit TestCertificateAuthority(const std::string& commonName);
    ~TestCertificateAuthority();

    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's own certificate: what a client that trusts it loads.
    std::string certificatePem() const;

    // A server certificate for the address 127.0.0.1 (subjectAltName IP), signed by this authority.
    TestCredentials issueLoopbackServerCertificate() const;

    // A server certificate for another name, such as "IP:127.0.0.2" or "DNS:collect.example",
    // signed by this authority.
    TestCredentials issueServerCertificate(const std::string& subjectAltName) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
};
