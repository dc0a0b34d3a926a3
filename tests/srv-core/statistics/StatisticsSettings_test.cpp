/*
 * Tests readStatisticsSettings against registry text. The tracking id keeps its default unless a
 * non-empty text value replaces it. A collect endpoint exists only when the host value is a bare
 * name or address with no blank, path, user part or port, and then the port is 443 unless a dword
 * between 1 and 65535 is given. Any bad host or port leaves no endpoint at all rather than a
 * fallback. The trust-store file name is taken only from a text value.
 */
#include "StatisticsSettings.h"

#include "ScopedRegistryFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
// Opens the product key; each case appends its values after this line.
const std::string kProductKey = "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n";

// hostName is empty when no endpoint is expected, and port is then unused.
struct SettingsCase
{
    const char* name;
    std::string registryFile;
    std::string trackingId;
    std::string hostName; // empty: no endpoint
    std::uint16_t port;
};

std::ostream& operator<<(std::ostream& out, const SettingsCase& testCase)
{
    return out << testCase.name;
}

class StatisticsSettingsRead : public testing::TestWithParam<SettingsCase>
{
};

TEST_P(StatisticsSettingsRead, TakesTheRegistryOrTheDefaults)
{
    const SettingsCase& c = GetParam();
    const ScopedRegistryFile file(c.registryFile);
    const StatisticsSettings settings = readStatisticsSettings();
    EXPECT_EQ(settings.trackingId, c.trackingId);
    if (c.hostName.empty())
    {
        // gtest evaluates the streamed message only on failure, when the optional holds a value,
        // so the dereference never touches an empty optional.
        EXPECT_FALSE(settings.collectEndpoint) << settings.collectEndpoint->hostName;
    }
    else
    {
        // ASSERT ends the test here if the optional is empty, so the dereferences below are only
        // reached when it holds a value.
        ASSERT_TRUE(settings.collectEndpoint);
        EXPECT_EQ(settings.collectEndpoint->hostName, c.hostName);
        EXPECT_EQ(settings.collectEndpoint->port, c.port);
    }
}

// Worked ports: dword 1f90 is 8080 and is accepted; dword 10000 is 65536, which is too large;
// dword 0 is refused. A text "443" is not a dword, and dword 1bb (443) without a host gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Registries, StatisticsSettingsRead,
    testing::Values(
        SettingsCase{"NothingConfigured", "", "YB-58164095-4", "", 0},
        SettingsCase{"OwnTrackingId", kProductKey + "\"StatisticsTrackingId\"=\"AB-12345678-9\"\n", "AB-12345678-9",
                     "", 0},
        SettingsCase{"EmptyTrackingIdKeepsTheDefault", kProductKey + "\"StatisticsTrackingId\"=\"\"\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"HostWithoutPortUsesHttps", kProductKey + "\"StatisticsCollectHost\"=\"collect.example.org\"\n",
                     "YB-58164095-4", "collect.example.org", 443},
        SettingsCase{"HostAndPort",
                     kProductKey + "\"StatisticsCollectHost\"=\"127.0.0.1\"\n\"StatisticsCollectPort\"=dword:1f90\n",
                     "YB-58164095-4", "127.0.0.1", 8080},
        SettingsCase{"PortZero",
                     kProductKey + "\"StatisticsCollectHost\"=\"a.example\"\n\"StatisticsCollectPort\"=dword:0\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"PortAbove65535",
                     kProductKey + "\"StatisticsCollectHost\"=\"a.example\"\n\"StatisticsCollectPort\"=dword:10000\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"PortAsText",
                     kProductKey + "\"StatisticsCollectHost\"=\"a.example\"\n\"StatisticsCollectPort\"=\"443\"\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"PortWithoutHost", kProductKey + "\"StatisticsCollectPort\"=dword:1bb\n", "YB-58164095-4", "", 0},
        SettingsCase{"HostWithABlank", kProductKey + "\"StatisticsCollectHost\"=\"a.example x\"\n", "YB-58164095-4",
                     "", 0},
        SettingsCase{"HostWithAPath", kProductKey + "\"StatisticsCollectHost\"=\"a.example/collect\"\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"HostWithUserInfo", kProductKey + "\"StatisticsCollectHost\"=\"user@a.example\"\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"HostWithAPort", kProductKey + "\"StatisticsCollectHost\"=\"a.example:8080\"\n",
                     "YB-58164095-4", "", 0},
        SettingsCase{"EmptyHost", kProductKey + "\"StatisticsCollectHost\"=\"\"\n", "YB-58164095-4", "", 0}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// A text value is passed through as given; a dword or an absent value gives an empty string. Each
// braced block removes its registry file before the next is made.
TEST(StatisticsSettings, NamesATrustStoreFileOnlyWhenOneIsConfigured)
{
    {
        const ScopedRegistryFile file(kProductKey + "\"StatisticsCaFile\"=\"/etc/mivo/collector-ca.pem\"\n");
        EXPECT_EQ(readStatisticsSettings().caFile, "/etc/mivo/collector-ca.pem");
    }
    {
        const ScopedRegistryFile file(kProductKey + "\"StatisticsCaFile\"=dword:1\n");
        EXPECT_EQ(readStatisticsSettings().caFile, "");
    }
    const ScopedRegistryFile file(kProductKey);
    EXPECT_EQ(readStatisticsSettings().caFile, "");
}
} // namespace
