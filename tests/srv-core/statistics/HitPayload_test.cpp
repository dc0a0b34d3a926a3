#include "HitPayload.h"

#include "PercentEncode.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>

namespace
{
// A plug-in client in a host that reports a version, with every text set.
ClientPayloadTexts pluginClient()
{
    return ClientPayloadTexts{.trackingId = "YB-58164095-4",
                              .clientId = "1-2-3",
                              .userId = "",
                              .appName = "Mv6n",
                              .appVersion = "1.0.2",
                              .hostName = "Reaper",
                              .hostVersion = "7.1",
                              .plugInFormat = "VST2",
                              .bitness = "64b",
                              .channelConfiguration = "5.1",
                              .userAgentFragment = "&ua=Mozilla / 5.0 (Windows NT 10.0)"};
}

UsageEventRecord event(const char* category, const char* action = "")
{
    UsageEventRecord record;
    record.eventCategory = category;
    record.eventAction = action;
    return record;
}

const std::string kEventHead = "v=1&t=event&tid=YB-58164095-4&cid=1-2-3";
const std::string kFormatDimensions = "&cd3=VST2&cd4=64b";

// Splits "...&z=<n>z<n>" into the part before "&z=" (returned) and checks the cache buster.
std::string withoutCacheBuster(const std::string& payload)
{
    std::smatch match;
    if (!std::regex_match(payload, match, std::regex("(.*)&z=([0-9]{1,6})z([0-9]{1,6})")))
    {
        ADD_FAILURE() << "no cache buster at the end of " << payload;
        return payload;
    }
    return match[1];
}

struct PayloadCase
{
    const char* name;
    std::function<UsageEventRecord()> record;
    std::function<ClientPayloadTexts()> client;
    std::string expected; // without the cache buster; empty: no payload at all
};

std::ostream& operator<<(std::ostream& out, const PayloadCase& testCase)
{
    return out << testCase.name;
}

class HitPayload : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(HitPayload, FollowsThePayloadRule)
{
    const PayloadCase& c = GetParam();
    const ClientPayloadTexts client = c.client();
    const std::string payload = buildHitPayload(c.record(), client, &client);
    if (c.expected.empty())
        EXPECT_EQ(payload, "");
    else
        EXPECT_EQ(withoutCacheBuster(payload), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, HitPayload,
    testing::Values(
        PayloadCase{"ScreenViewOverEvent",
                    [] {
                        UsageEventRecord record = event("Presets Handling", "Preset Loaded");
                        record.screenName = "AboutSplash";
                        record.eventLabel = "Film";
                        record.eventValue = 3;
                        return record;
                    },
                    pluginClient,
                    "v=1&t=screenview&tid=YB-58164095-4&cid=1-2-3&cd=AboutSplash&ni=0" + kFormatDimensions},
        PayloadCase{"NeitherScreenNorEventGivesNothing",
                    [] {
                        UsageEventRecord record;
                        record.eventAction = "Preset Loaded";
                        record.eventLabel = "Film";
                        record.flags = 63;
                        return record;
                    },
                    pluginClient, ""},
        PayloadCase{"DefaultActionWithoutHostVersion", [] { return event("Startup"); },
                    [] {
                        ClientPayloadTexts client = pluginClient();
                        client.hostVersion = "";
                        return client;
                    },
                    kEventHead + "&ec=Startup&ni=0&ea=VST2%3B%20DAW%3A%20Reaper" + kFormatDimensions},
        PayloadCase{"DefaultActionWithHostVersion", [] { return event("Startup"); }, pluginClient,
                    kEventHead + "&ec=Startup&ni=0&ea=VST2%3B%20DAW%3A%20Reaper%2C%207.1" + kFormatDimensions},
        PayloadCase{"ZeroValueLeftOut",
                    [] {
                        UsageEventRecord record = event("Presets Handling", "Preset Loaded");
                        record.eventLabel = "Film";
                        return record;
                    },
                    pluginClient,
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Film" + kFormatDimensions},
        PayloadCase{"NegativeValueKeepsItsSign",
                    [] {
                        UsageEventRecord record = event("Specific Actions", "File Processed");
                        record.eventValue = -12;
                        return record;
                    },
                    pluginClient,
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Processed&ev=-12" + kFormatDimensions},
        PayloadCase{"NonInteraction",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.nonInteraction = true;
                        return record;
                    },
                    pluginClient, kEventHead + "&ec=Startup&ni=1&ea=x" + kFormatDimensions},
        PayloadCase{"RecordIdsOverClientDefaults",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.trackingId = "ZZ-00000001-1";
                        record.clientId = "9-9-9";
                        record.flags = 0;
                        return record;
                    },
                    pluginClient, "v=1&t=event&tid=ZZ-00000001-1&cid=9-9-9&ec=Startup&ni=0&ea=x"},
        PayloadCase{"UserIdOfTheRecord",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.userId = "u-7";
                        return record;
                    },
                    pluginClient, kEventHead + "&ec=Startup&ni=0&ea=x&uid=u-7" + kFormatDimensions},
        PayloadCase{"UserIdOfTheClient", [] { return event("Startup", "x"); },
                    [] {
                        ClientPayloadTexts client = pluginClient();
                        client.userId = "u-9";
                        return client;
                    },
                    kEventHead + "&ec=Startup&ni=0&ea=x&uid=u-9" + kFormatDimensions},
        PayloadCase{"AppFieldsNeedAVersion",
                    [] {
                        UsageEventRecord record = event("Specific Actions", "File Processed");
                        record.flags = 1;
                        return record;
                    },
                    [] {
                        ClientPayloadTexts client = pluginClient();
                        client.appVersion = "";
                        return client;
                    },
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Processed"},
        PayloadCase{"AppFieldsOfTheRecordFirst",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.appName = "MivoHost";
                        record.flags = 1;
                        return record;
                    },
                    pluginClient, kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=MivoHost&av=1.0.2"},
        PayloadCase{"DefaultFlagsCarryOnlyFormatAndBitness", [] { return event("Startup", "x"); }, pluginClient,
                    kEventHead + "&ec=Startup&ni=0&ea=x&cd3=VST2&cd4=64b"},
        PayloadCase{"AllFlagsInOrder",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.flags = 63;
                        return record;
                    },
                    pluginClient,
                    kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=Mv6n&av=1.0.2&cd3=VST2&cd4=64b&cd1=Reaper&cd2=7.1"
                                 "&cd5=5.1&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
        PayloadCase{"EmptyClientTextsLeftOut",
                    [] {
                        UsageEventRecord record = event("Startup", "x");
                        record.flags = 63;
                        return record;
                    },
                    [] {
                        ClientPayloadTexts client = pluginClient();
                        client.hostVersion = "";
                        client.bitness = "";
                        client.channelConfiguration = "";
                        client.userAgentFragment = "";
                        return client;
                    },
                    kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=Mv6n&av=1.0.2&cd3=VST2&cd1=Reaper"},
        PayloadCase{"StandAloneFlags",
                    [] {
                        UsageEventRecord record = event("Specific Actions", "File Dropped");
                        record.flags = 19;
                        return record;
                    },
                    [] {
                        ClientPayloadTexts client = pluginClient();
                        client.plugInFormat = "n/a";
                        return client;
                    },
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Dropped&ds=app&an=Mv6n&av=1.0.2&cd1=Reaper"
                                 "&cd2=7.1&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
        // A label can no longer add parameters of its own.
        PayloadCase{"AmpersandAndEqualsInValuesEscaped",
                    [] {
                        UsageEventRecord record = event("Presets Handling", "Preset Loaded");
                        record.eventLabel = "Rock&Roll=Loud&ev=9";
                        return record;
                    },
                    pluginClient,
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Rock%26Roll%3DLoud%26ev%3D9" +
                        kFormatDimensions},
        PayloadCase{"NonAsciiOneEscapePerByte",
                    [] {
                        UsageEventRecord record = event("Presets Handling", "Preset Loaded");
                        record.eventLabel = "Caf\xC3\xA9";
                        return record;
                    },
                    pluginClient,
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Caf%C3%A9" + kFormatDimensions}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// Without "&" or "=" in its values, the payload is the plain parameter list percent-encoded as a
// whole, byte for byte.
TEST(HitPayloadWire, EqualsTheWholeListEncodedAtOnce)
{
    UsageEventRecord record = event("Presets Handling", "Preset Loaded");
    record.eventLabel = "Film Mix (5.1) \xE2\x80\x93 v2/final";
    record.eventValue = 2;
    record.userId = "user 1";
    record.flags = 63;
    const ClientPayloadTexts client = pluginClient();
    const std::string plain = "v=1&t=event&tid=YB-58164095-4&cid=1-2-3&ec=Presets Handling&ni=0&ea=Preset Loaded"
                              "&el=Film Mix (5.1) \xE2\x80\x93 v2/final&ev=2&uid=user 1&ds=app&an=Mv6n&av=1.0.2"
                              "&cd3=VST2&cd4=64b&cd1=Reaper&cd2=7.1&cd5=5.1&ua=Mozilla / 5.0 (Windows NT 10.0)";
    EXPECT_EQ(withoutCacheBuster(buildHitPayload(record, client, &client)), percentEncode(plain));
}

std::uint32_t fixedWord()
{
    return 99;
}

TEST(HitPayloadWire, TwoPayloadsOfOneSecondGetDifferentCacheBusters)
{
    win32::replaceRandomWordSource(fixedWord); // only the seed can tell them apart
    const ClientPayloadTexts client = pluginClient();
    const UsageEventRecord record = event("Startup", "x");
    const std::string first = buildHitPayload(record, client, &client);
    const std::string second = buildHitPayload(record, client, &client);
    win32::replaceRandomWordSource(nullptr);
    EXPECT_EQ(withoutCacheBuster(first), withoutCacheBuster(second));
    EXPECT_NE(first, second);
}
} // namespace
