#include "GAPlugInStuff4BK.h"

#include "ExecutableVersion.h"
#include "TickCount.h"

#include "CollectServerTest.h"
#include "ScopedRegistryFile.h"
#include "SendBatch.h"
#include "SystemCallProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kArrivalBound{10000};

UsageEventRecord labelledHit(const std::string& label)
{
    UsageEventRecord hit;
    hit.eventCategory = "Specific Actions";
    hit.eventAction = "File Processed";
    hit.eventLabel = label;
    return hit;
}

std::vector<std::string> labelsOf(const std::vector<TestHttpsServer::Request>& requests)
{
    std::vector<std::string> labels;
    for (const auto& request : requests)
        labels.push_back(formValue(decodeForm(request.body), "el"));
    return labels;
}

GAPlugInStuff4BK makeClient(StatisticsBuild build = StatisticsBuild::Vst2PlugIn)
{
    return GAPlugInStuff4BK(build, "YB-58164095-4", "1-2-3", "Mv6n", "1.3.2", "Reaper", "");
}

// The tick counter a test places.
std::atomic<std::uint32_t> placedTickMs{0};

std::uint32_t placedTickCount()
{
    return placedTickMs;
}

class ScopedTickCount
{
public:
    explicit ScopedTickCount(std::uint32_t tickMs)
    {
        placedTickMs = tickMs;
        previous_ = win32::replaceTickCountSource(placedTickCount);
    }
    ~ScopedTickCount() { win32::replaceTickCountSource(previous_); }

    ScopedTickCount(const ScopedTickCount&) = delete;
    ScopedTickCount& operator=(const ScopedTickCount&) = delete;

    void set(std::uint32_t tickMs) { placedTickMs = tickMs; }

private:
    win32::TickCountSource previous_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Texts the client composes

struct BuildCase
{
    const char* name;
    StatisticsBuild build;
    std::string format;
};

std::ostream& operator<<(std::ostream& out, const BuildCase& testCase)
{
    return out << testCase.name;
}

class StatisticsClientBuild : public testing::TestWithParam<BuildCase>
{
};

TEST_P(StatisticsClientBuild, ReportsItsPlugInFormat)
{
    GAPlugInStuff4BK client = makeClient(GetParam().build);
    UsageEventRecord hit;
    hit.eventCategory = "Presets Handling"; // no action: the default one names the format
    const auto form = decodeForm(client.buildPayload(hit));
    EXPECT_EQ(formValue(form, "ea"), GetParam().format + "; DAW: Reaper");
    EXPECT_EQ(formValue(form, "cd3"), GetParam().format);
    EXPECT_EQ(formValue(form, "cd4"), "64b");
    EXPECT_EQ(formValue(form, "tid"), "YB-58164095-4");
    EXPECT_EQ(formValue(form, "cid"), "1-2-3");
}

INSTANTIATE_TEST_SUITE_P(Builds, StatisticsClientBuild,
                         testing::Values(BuildCase{"Vst2", StatisticsBuild::Vst2PlugIn, "VST2"},
                                         BuildCase{"Aax", StatisticsBuild::AaxPlugIn, "AAX"},
                                         BuildCase{"MivoHost", StatisticsBuild::MivoHost, "n/a"}),
                         [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(StatisticsClient, WithoutATrackingIdTakesTheProcessOne)
{
    GAPlugInStuff4BK client(StatisticsBuild::AaxPlugIn, "1-2-3", "Mv6n", "1.3.2", "Pro Tools", "");
    UsageEventRecord hit;
    hit.screenName = "AboutSplash";
    const auto form = decodeForm(client.buildPayload(hit));
    EXPECT_EQ(formValue(form, "tid"), trackingId());
    EXPECT_EQ(formValue(form, "cd"), "AboutSplash");
}

struct SummaryCase
{
    const char* name;
    std::string presetName;
    bool modified;
    std::vector<SessionParamRecord> params;
    bool withPreset;
    bool withChanges;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const SummaryCase& testCase)
{
    return out << testCase.name;
}

class SettingsSummary : public testing::TestWithParam<SummaryCase>
{
};

TEST_P(SettingsSummary, ListsPresetValuesAndChanges)
{
    const SummaryCase& c = GetParam();
    GAPlugInStuff4BK client = makeClient();
    client.setPresetInfo(c.presetName, c.modified);
    EXPECT_EQ(client.buildSettingsSummary(c.params, c.withPreset, c.withChanges), c.expected);
}

const std::vector<SessionParamRecord> kTwoParams = {{"Target", -24.0f, 3}, {"Max Boost", 12.0f, 0}};

INSTANTIATE_TEST_SUITE_P(
    Summaries, SettingsSummary,
    testing::Values(
        SummaryCase{"ModifiedPresetWithChanges", "Film", true, kTwoParams, true, true,
                    "Preset Name: Film* | ParamValues: -24.00; 12.00;  | ParamChangesNumber: 3; 0; "},
        SummaryCase{"UnmodifiedPreset", "Film", false, kTwoParams, true, false,
                    "Preset Name: Film | ParamValues: -24.00; 12.00; "},
        SummaryCase{"PresetNotAskedFor", "Film", true, kTwoParams, false, true,
                    "ParamValues: -24.00; 12.00;  | ParamChangesNumber: 3; 0; "},
        SummaryCase{"EmptyPresetName", "", true, kTwoParams, true, false, "ParamValues: -24.00; 12.00; "},
        SummaryCase{"NoParameters", "", false, {}, true, true, "ParamValues:  | ParamChangesNumber: "},
        SummaryCase{"NoParametersWithoutChanges", "", false, {}, true, false, "ParamValues: "},
        // As printf rounds the float's exact value: ties to even, 0.005f lies below 0.005.
        SummaryCase{"RoundsToTwoDecimals", "", false,
                    {{"SMax", -0.125f, -1}, {"Unit", 0.375f, 7}, {"x", 0.005f, 0}}, false, true,
                    "ParamValues: -0.12; 0.38; 0.00;  | ParamChangesNumber: -1; 7; 0; "},
        // Far beyond any parameter's range, and far beyond 32 bytes: the whole number still.
        SummaryCase{"LargestFloat", "", false, {{"x", std::numeric_limits<float>::max(), 0}}, false, false,
                    "ParamValues: 340282346638528859811704183484516925440.00; "},
        SummaryCase{"LowestFloat", "", false, {{"x", std::numeric_limits<float>::lowest(), 0}}, false, false,
                    "ParamValues: -340282346638528859811704183484516925440.00; "}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

struct StartupCase
{
    const char* name;
    StatisticsBuild build;
    PlugInInfoRecord info;
    std::string surround;    // given to setExtraDimension; empty: not called
    std::string language;    // given to setLanguage; empty: not called
    bool hostHasVersion;     // the executable carries version 2023.9.0.0
    std::string expectedText;
    std::string channelConfiguration; // cd5 of the hits that follow
};

std::ostream& operator<<(std::ostream& out, const StartupCase& testCase)
{
    return out << testCase.name;
}

class StartupHit : public testing::TestWithParam<StartupCase>
{
protected:
    ~StartupHit() override { win32::clearExecutableVersion(); }
};

TEST_P(StartupHit, DescribesTheInstanceAndSetsTheChannelConfiguration)
{
    const StartupCase& c = GetParam();
    if (c.hostHasVersion)
        win32::setExecutableVersion({.productVersionMs = win32::makeVersionWord(2023, 9)});
    GAPlugInStuff4BK client(c.build, "YB-58164095-4", "1-2-3", "Mv6n", "1.3.2", "Pro Tools", "");
    if (!c.surround.empty())
        client.setExtraDimension(c.surround);
    if (!c.language.empty())
        client.setLanguage(c.language);
    client.buildPlugInInfoText(c.info);

    UsageEventRecord startup;
    {
        const boost::lock_guard<boost::mutex> lock(client.queueLock());
        ASSERT_EQ(client.queuedHits().size(), 1u);
        startup = client.queuedHits().front();
    }
    EXPECT_EQ(startup.eventCategory, "Startup");
    EXPECT_EQ(startup.flags, 63);
    EXPECT_EQ(startup.eventAction, c.expectedText);

    // Every hit with the channel flag now reports the configuration, the start-up hit included.
    EXPECT_EQ(formValue(decodeForm(client.buildPayload(startup)), "cd5"), c.channelConfiguration);
    UsageEventRecord later = labelledHit("x");
    later.flags = kHitChannelDimension;
    EXPECT_EQ(formValue(decodeForm(client.buildPayload(later)), "cd5"), c.channelConfiguration);
}

INSTANTIATE_TEST_SUITE_P(
    Instances, StartupHit,
    testing::Values(
        StartupCase{"Mono", StatisticsBuild::AaxPlugIn, {44100, 512, 1, 1}, "Film", "", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Channels Number: 1 | "
                    "Sample Rate: 44100 | Buffer Size: 512 | Instance Number: 1",
                    "Mono"},
        StartupCase{"StereoInAHostWithAVersion", StatisticsBuild::AaxPlugIn, {48000, 1024, 2, 3}, "", "", true,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools, 2023.9.0 | Channels Number: 2 | "
                    "Sample Rate: 48000 | Buffer Size: 1024 | Instance Number: 3",
                    "Stereo"},
        StartupCase{"SurroundWithConfiguration", StatisticsBuild::AaxPlugIn, {96000, 256, 6, 2}, "Film", "", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Channels Number: 6 | "
                    "Surround Config: Film | Sample Rate: 96000 | Buffer Size: 256 | Instance Number: 2",
                    "5.1"},
        StartupCase{"SurroundWithoutConfiguration", StatisticsBuild::AaxPlugIn, {48000, 64, 6, 1}, "", "", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Channels Number: 6 | "
                    "Sample Rate: 48000 | Buffer Size: 64 | Instance Number: 1",
                    "5.1"},
        StartupCase{"OtherChannelCount", StatisticsBuild::AaxPlugIn, {48000, 64, 4, 1}, "Film", "", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Channels Number: 4 | "
                    "Sample Rate: 48000 | Buffer Size: 64 | Instance Number: 1",
                    "Other"},
        // The language piece stands after the host and before the channels, only when there is one.
        StartupCase{"MonoWithLanguage", StatisticsBuild::AaxPlugIn, {44100, 512, 1, 1}, "Film", "de", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Language: de | "
                    "Channels Number: 1 | Sample Rate: 44100 | Buffer Size: 512 | Instance Number: 1",
                    "Mono"},
        StartupCase{"SurroundWithLanguageAndConfiguration", StatisticsBuild::AaxPlugIn, {48000, 512, 6, 4}, "Film",
                    "en-GB", true,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools, 2023.9.0 | Language: en-GB | "
                    "Channels Number: 6 | Surround Config: Film | Sample Rate: 48000 | Buffer Size: 512 | "
                    "Instance Number: 4",
                    "5.1"},
        StartupCase{"StereoWithLanguageKeepsSurroundOut", StatisticsBuild::AaxPlugIn, {96000, 128, 2, 1}, "Film",
                    "fr", false,
                    "Plug-in Type: Mv6n | Plug-in Format: AAX 64b | DAW: Pro Tools | Language: fr | "
                    "Channels Number: 2 | Sample Rate: 96000 | Buffer Size: 128 | Instance Number: 1",
                    "Stereo"}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

TEST(StatisticsClient, WithoutAStartupHitReportsNoChannelConfiguration)
{
    GAPlugInStuff4BK client = makeClient(StatisticsBuild::Vst2PlugIn);
    UsageEventRecord hit = labelledHit("x");
    hit.flags = kHitAllFields;
    EXPECT_EQ(decodeForm(client.buildPayload(hit)).count("cd5"), 0u);
}

// ---------------------------------------------------------------------------------------------
// What the client sends, to a collect server of the test's own

class StatisticsClientSending : public CollectServerTest
{
protected:
    // A client whose settings name server as the collect endpoint.
    std::unique_ptr<GAPlugInStuff4BK> clientFor(const TestHttpsServer& server)
    {
        const ScopedRegistryFile registry(registryLinesFor(server.port()));
        return std::make_unique<GAPlugInStuff4BK>(StatisticsBuild::Vst2PlugIn, "YB-58164095-4", "1-2-3", "Mv6n",
                                                  "1.3.2", "Reaper", "");
    }
};

TEST_F(StatisticsClientSending, SendsTheFirstHundredHitsOfATickInOrder)
{
    TestHttpsServer server(trustedCredentials());
    const std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    std::vector<std::string> expected;
    for (int i = 0; i <= 100; ++i)
    {
        client->enqueue(labelledHit("hit " + std::to_string(i)));
        if (i < 100)
            expected.push_back("hit " + std::to_string(i));
    }
    client->onTimer();
    EXPECT_EQ(labelsOf(server.requests()), expected);
    EXPECT_EQ(server.connectionCount(), 1u);
    EXPECT_FALSE(client->isDisabled());

    // The queue is empty again and takes hits.
    client->enqueue(labelledHit("next"));
    client->onTimer();
    EXPECT_EQ(labelsOf(server.requests()).back(), "next");
}

TEST_F(StatisticsClientSending, ATickWithNothingToSendSendsNothingAndStaysEnabled)
{
    TestHttpsServer server(trustedCredentials());
    const std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->onTimer(); // empty queue
    UsageEventRecord noPayload; // neither a screen view nor an event
    client->enqueue(noPayload);
    client->enqueue(noPayload);
    client->onTimer();
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_FALSE(client->isDisabled());

    client->enqueue(noPayload);
    client->enqueue(labelledHit("real"));
    client->onTimer();
    EXPECT_EQ(labelsOf(server.requests()), std::vector<std::string>{"real"});
}

TEST_F(StatisticsClientSending, AfterAFailedBatchSendsNothingAnyMore)
{
    TestHttpsServer server(trustedCredentials(), {200, 500});
    const std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->enqueue(labelledHit("answered 200"));
    client->enqueue(labelledHit("answered 500"));
    client->enqueue(labelledHit("answered 200 too"));
    client->onTimer();
    EXPECT_TRUE(client->isDisabled()); // one failed request fails the batch

    client->enqueue(labelledHit("after the failure"));
    client->onTimer();
    client->sendNow(labelledHit("sent now"));
    client->sendClosedown(kTwoParams);
    EXPECT_EQ(labelsOf(server.requests()),
              (std::vector<std::string>{"answered 200", "answered 500", "answered 200 too"}));
}

// No host falls back to a built-in one: settings that name a port and the test's authority but no
// host reach no server (a fallback to this machine would reach the test's) and look up no name.
TEST_F(StatisticsClientSending, WithoutACollectEndpointGoesQuietAtTheFirstBatch)
{
    TestHttpsServer server(trustedCredentials());
    std::string withoutHost = registryLinesFor(server.port());
    withoutHost.erase(withoutHost.find("\"StatisticsCollectHost\""), std::string("\"StatisticsCollectHost\"=\"127.0.0.1\"\n").size());
    for (const std::string& registryText : {std::string(), withoutHost})
    {
        const std::size_t lookupsBefore = namesLookedUp().size();
        std::optional<GAPlugInStuff4BK> client;
        {
            const ScopedRegistryFile registry(registryText);
            client.emplace(StatisticsBuild::Vst2PlugIn, "YB-58164095-4", "1-2-3", "Mv6n", "1.3.2", "Reaper", "");
        }
        client->sendNow(labelledHit("sent now"));
        client->sendClosedown(kTwoParams);
        client->enqueue(labelledHit("nowhere to go"));
        client->onTimer();
        EXPECT_TRUE(client->isDisabled());
        EXPECT_EQ(namesLookedUp().size(), lookupsBefore) << registryText;
    }
    server.stop();
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(StatisticsClientSending, AFailedSendNowLeavesTheClientEnabled)
{
    TestHttpsServer server(trustedCredentials(), {500});
    const std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->sendNow(labelledHit("refused"));
    EXPECT_FALSE(client->isDisabled());
    client->enqueue(labelledHit("queued"));
    client->onTimer();
    EXPECT_EQ(labelsOf(server.requests()), (std::vector<std::string>{"refused", "queued"}));
}

TEST_F(StatisticsClientSending, TheClosingHitCountsSecondsAcrossTheTickCounterWrap)
{
    TestHttpsServer server(trustedCredentials());
    ScopedTickCount tick(0xFFFFF000u);
    const std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->setPresetInfo("Film", true);
    tick.set(0x00001000u + 999); // 8192 ms and a bit later, past the wrap
    client->sendClosedown(kTwoParams);

    const std::vector<TestHttpsServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto form = decodeForm(requests[0].body);
    EXPECT_EQ(formValue(form, "ec"), "Closedown");
    EXPECT_EQ(formValue(form, "ea"),
              "OnTime: 9 s | Preset Name: Film* | ParamValues: -24.00; 12.00;  | ParamChangesNumber: 3; 0; ");
    // All fields (flags 63).
    EXPECT_EQ(formValue(form, "an"), "Mv6n");
    EXPECT_EQ(formValue(form, "cd1"), "Reaper");
    EXPECT_EQ(formValue(form, "cd3"), "VST2");
}

TEST_F(StatisticsClientSending, TheTimerSendsAtOnceAndDestructionDropsWhatIsStillQueued)
{
    TestHttpsServer server(trustedCredentials());
    std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->enqueue(labelledHit("first tick"));
    ASSERT_TRUE(client->startTimer());
    EXPECT_FALSE(client->startTimer());
    ASSERT_TRUE(server.waitForRequests(1, kArrivalBound)); // the first tick comes at once

    client->enqueue(labelledHit("still queued")); // the next tick is half a second away
    client.reset();
    EXPECT_EQ(labelsOf(server.requests()), std::vector<std::string>{"first tick"});
}

// A collect host whose name the system's resolver never answers holds neither the destruction
// (within HttpPostRequest::kCheckIntervalMs) nor the closing hit (within kRequestLimitMs).
class StatisticsClientStalledLookup : public CollectServerTest
{
protected:
    std::unique_ptr<GAPlugInStuff4BK> clientOfStalledHost()
    {
        const ScopedRegistryFile registry(std::string("[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n"
                                                      "\"StatisticsCollectHost\"=\"") +
                                          StalledNameLookups::kStalledHostName + "\"\n\"StatisticsCaFile\"=\"" +
                                          caFile() + "\"\n");
        return std::make_unique<GAPlugInStuff4BK>(StatisticsBuild::Vst2PlugIn, "YB-58164095-4", "1-2-3", "Mv6n",
                                                  "1.3.2", "Reaper", "");
    }
};

TEST_F(StatisticsClientStalledLookup, DestructionDoesNotWaitForTheLookUp)
{
    // The thread owns the client, and the look-ups go before the wait for it: a destruction stuck
    // in the look-up ends at the end of the test.
    std::future<void> destroyed;
    const StalledNameLookups lookups;
    std::unique_ptr<GAPlugInStuff4BK> client = clientOfStalledHost();
    client->enqueue(labelledHit("never looked up"));
    ASSERT_TRUE(client->startTimer());
    ASSERT_TRUE(lookups.waitForStalled(1, kArrivalBound));

    destroyed = std::async(std::launch::async, [owned = std::move(client)]() mutable { owned.reset(); });
    EXPECT_EQ(destroyed.wait_for(milliseconds(2000)), std::future_status::ready);
    EXPECT_TRUE(lookups.waitForStalled(1, milliseconds(0))) << "the look-up was answered: nothing was shown";
}

TEST_F(StatisticsClientStalledLookup, TheClosingHitEndsWithinTheRequestLimit)
{
    // The thread shares the client, and the look-ups go before the wait for it: a closing hit stuck
    // in the look-up ends at the end of the test.
    std::future<void> closed;
    const StalledNameLookups lookups;
    const std::shared_ptr<GAPlugInStuff4BK> client = clientOfStalledHost();
    closed = std::async(std::launch::async, [client] { client->sendClosedown(kTwoParams); });
    ASSERT_TRUE(lookups.waitForStalled(1, kArrivalBound));

    EXPECT_EQ(closed.wait_for(milliseconds(kRequestLimitMs + 1000)), std::future_status::ready);
    EXPECT_TRUE(lookups.waitForStalled(1, milliseconds(0))) << "the look-up was answered: nothing was shown";
    EXPECT_FALSE(client->isDisabled());
}

TEST_F(StatisticsClientSending, DestructionAbandonsABatchInFlight)
{
    TestHttpsServer server(trustedCredentials(), {TestHttpsServer::kNeverAnswer});
    std::unique_ptr<GAPlugInStuff4BK> client = clientFor(server);
    client->enqueue(labelledHit("never answered"));
    ASSERT_TRUE(client->startTimer());
    ASSERT_TRUE(server.waitForRequests(1, kArrivalBound));

    const Clock::time_point destroying = Clock::now();
    client.reset();
    // Far below the 3 s time-out the request would otherwise wait for.
    EXPECT_LT(Clock::now() - destroying, milliseconds(1000));
}
} // namespace
