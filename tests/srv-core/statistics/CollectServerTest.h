#pragma once

#include "StatisticsSettings.h"
#include "TestCertificates.h"
#include "TestHttpsServer.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

// For tests that post to a collect server of their own on 127.0.0.1: a throw-away authority whose
// certificate lies in a temporary file for the client to trust, and no proxy for the test's life.
class CollectServerTest : public testing::Test
{
protected:
    CollectServerTest() : authority_("Mivo test authority"), caFile_(directory_.file("authority.pem"))
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            environment_.unset(name);
        std::ofstream(caFile_) << authority_.certificatePem();
    }

    // Credentials for a server that clients trusting this test's authority accept.
    TestCredentials trustedCredentials() const { return authority_.issueLoopbackServerCertificate(); }

    // Credentials from this test's authority for another name than the server's address.
    TestCredentials trustedCredentialsFor(const std::string& subjectAltName) const
    {
        return authority_.issueServerCertificate(subjectAltName);
    }

    // Settings that send to the server on port and trust this test's authority.
    StatisticsSettings settingsFor(std::uint16_t port) const
    {
        return StatisticsSettings{"YB-58164095-4", CollectEndpoint{"127.0.0.1", port}, caFile_};
    }

    // The same settings as lines of the registry file.
    std::string registryLinesFor(std::uint16_t port) const
    {
        char portWord[16];
        std::snprintf(portWord, sizeof portWord, "dword:%08x", port);
        return "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n"
               "\"StatisticsCollectHost\"=\"127.0.0.1\"\n"
               "\"StatisticsCollectPort\"=" +
               std::string(portWord) + "\n\"StatisticsCaFile\"=\"" + caFile_ + "\"\n";
    }

    const std::string& caFile() const { return caFile_; }

private:
    ScopedEnvironment environment_;
    TemporaryDirectory directory_;
    TestCertificateAuthority authority_;
    std::string caFile_;
};

// The parameters of a form-encoded body, decoded ("%XX" escapes; "+" is not a blank here).
inline std::multimap<std::string, std::string> decodeForm(const std::string& body)
{
    auto decode = [](const std::string& text) {
        std::string decoded;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '%' && i + 2 < text.size())
            {
                decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else
            {
                decoded += text[i];
            }
        }
        return decoded;
    };
    std::multimap<std::string, std::string> parameters;
    std::size_t start = 0;
    while (start <= body.size())
    {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (!pair.empty())
            parameters.emplace(decode(pair.substr(0, equals)),
                               equals == std::string::npos ? std::string() : decode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return parameters;
}

// The one value of key in a decoded form; empty (and a test failure) when it is missing or repeated.
inline std::string formValue(const std::multimap<std::string, std::string>& form, const std::string& key)
{
    if (form.count(key) != 1)
    {
        ADD_FAILURE() << key << " appears " << form.count(key) << " times";
        return {};
    }
    return form.find(key)->second;
}
