// How one request behaves against a network that does not play along: a name look-up that never
// answers, an answer that never ends, and which authorities it trusts.
#include "HttpPostRequest.h"

#include "CollectServerTest.h"
#include "SystemCallProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using std::chrono::milliseconds;

// Far beyond every limit the cases set, far below the stalled look-up's own bound.
constexpr milliseconds kReturnBound(5000);

const std::vector<std::string> kTwoBodies = {"v=1&t=event&ec=First", "v=1&t=event&ec=Second"};

struct StalledLookupCase
{
    const char* name;
    std::int32_t timeoutMs;
    std::int32_t requestLimitMs;
    bool abandon; // set once the look-up stalls
};

std::ostream& operator<<(std::ostream& out, const StalledLookupCase& testCase)
{
    return out << testCase.name;
}

class HttpPostStalledLookup : public CollectServerTest, public testing::WithParamInterface<StalledLookupCase>
{
};

// Each limit ends the request while the system's resolver still holds the look-up: the request
// does not wait for it.
TEST_P(HttpPostStalledLookup, EndsWithinItsLimitWhileTheLookUpStillHangs)
{
    const StalledLookupCase& c = GetParam();
    std::atomic<bool> abandon{false};
    HttpPostRequest request(std::string("https://") + StalledNameLookups::kStalledHostName + ":443/collect",
                            kTwoBodies,
                            HttpPostOptions{.timeoutMs = c.timeoutMs, .requestLimitMs = c.requestLimitMs,
                                            .caFile = caFile(), .abandon = &abandon});
    std::future<void> batch;
    const StalledNameLookups lookups; // goes first at the end, then the wait for a batch stuck in it
    batch = std::async(std::launch::async, [&] { request.connect(); });
    ASSERT_TRUE(lookups.waitForStalled(1, kReturnBound));
    if (c.abandon)
        abandon = true;

    EXPECT_EQ(batch.wait_for(kReturnBound), std::future_status::ready);
    EXPECT_TRUE(lookups.waitForStalled(1, milliseconds(0))) << "the look-up was answered: nothing was shown";
    EXPECT_FALSE(request.succeeded());
    EXPECT_EQ(request.answeredCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HttpPostStalledLookup,
    testing::Values(StalledLookupCase{"RequestLimit", -1, 300, false},
                    StalledLookupCase{"ConnectionTimeOut", 300, 0, false},
                    StalledLookupCase{"Abandoned", -1, 0, true}),
    [](const testing::TestParamInfo<StalledLookupCase>& info) { return std::string(info.param.name); });

class HttpPostNetwork : public CollectServerTest
{
};

TEST_F(HttpPostNetwork, AnAnswerThatTricklesForeverEndsAtTheRequestLimit)
{
    TestHttpsServer server(trustedCredentials(), {TestHttpsServer::kTrickle});
    // No stall time-out: bytes keep coming, so only the overall limit can end the request.
    HttpPostRequest request("https://127.0.0.1:" + std::to_string(server.port()) + "/collect", kTwoBodies,
                            HttpPostOptions{.timeoutMs = -1, .requestLimitMs = 1000, .caFile = caFile()});
    std::future<void> batch = std::async(std::launch::async, [&] { request.connect(); });
    const bool ended = batch.wait_for(kReturnBound) == std::future_status::ready;
    server.stop(); // ends the answer when the limit did not
    EXPECT_TRUE(ended) << "the trickling answer held the request past every limit";
    batch.get();
    EXPECT_FALSE(request.succeeded());
    EXPECT_EQ(request.answeredCount(), 0u);
    EXPECT_EQ(server.requests().size(), 1u); // the second body did not go
}

// The authority file replaces the system's trust store: no folder of system authorities is loaded
// beside it. Without a file, the system's folder is loaded (and the test's server is refused),
// which shows that the probe sees such loads.
TEST_F(HttpPostNetwork, TheAuthorityFileIsTheOnlyTrustAnchor)
{
    TestHttpsServer server(trustedCredentials());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/collect";

    const std::vector<std::string> before = trustFoldersLoaded();
    {
        HttpPostRequest withFile(url, kTwoBodies, HttpPostOptions{.caFile = caFile()});
        withFile.connect();
        EXPECT_TRUE(withFile.succeeded());
    }
    const std::vector<std::string> afterFile = trustFoldersLoaded();
    EXPECT_EQ(afterFile, before) << "a folder of authorities was trusted beside the file";

    HttpPostRequest withSystemStore(url, kTwoBodies, HttpPostOptions{});
    withSystemStore.connect();
    EXPECT_FALSE(withSystemStore.succeeded());
    EXPECT_GT(trustFoldersLoaded().size(), afterFile.size());
    EXPECT_EQ(server.requests().size(), kTwoBodies.size()); // only those of the trusting request
}
} // namespace
