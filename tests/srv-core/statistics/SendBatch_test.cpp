/*
 * Tests sendBatch and HttpPostRequest against a local HTTPS test server provided by
 * CollectServerTest. Each payload must go, in order, as one POST of its body to /collect over a
 * single connection, and the batch counts as sent only when every answer is 200. Other tests cover
 * the registry-derived user-agent fragment appended on request, and the refusal of certificates
 * from a foreign authority or for another host. They also check failure without any connection or
 * name look-up, time-outs against silent peers, and abandoning through an atomic flag. The last
 * test covers normaliseTimeoutMs.
 */
#include "SendBatch.h"

#include "HttpPostRequest.h"

#include "CollectServerTest.h"
#include "ScopedRegistryFile.h"
#include "SystemCallProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Three distinct payloads, so the bodies the server saw show which ones went and in what order.
const std::vector<std::string> kThreePayloads = {"v=1&t=event&ec=First", "v=1&t=event&ec=Second",
                                                 "v=1&t=event&ec=Third"};

// Flattens each request to "method target body", e.g. "POST /collect v=1&t=event&ec=A", so a whole
// sequence compares as one vector.
std::vector<std::string> targetsOf(const std::vector<TestHttpsServer::Request>& requests)
{
    std::vector<std::string> targets;
    for (const auto& request : requests)
        targets.push_back(request.method + " " + request.target + " " + request.body);
    return targets;
}

class SendBatch : public CollectServerTest
{
};

TEST_F(SendBatch, PostsEachPayloadAsBuiltToCollect)
{
    TestHttpsServer server(trustedCredentials());
    const std::string payload = "v=1&t=event&tid=YB-58164095-4&cid=1-2-3&ec=Presets%20Handling&ea=Preset%20Loaded";
    // The second argument is false, so no user-agent fragment is appended to the body.
    ASSERT_TRUE(sendBatch({payload}, false, settingsFor(server.port())));

    const std::vector<TestHttpsServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const TestHttpsServer::Request& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/collect");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    // The length equals the payload's byte count, since the body goes exactly as built.
    EXPECT_EQ(request.headers.at("content-length"), std::to_string(payload.size()));
    // The port appears in the Host header because the server listens on a port chosen for the
    // test.
    EXPECT_EQ(request.headers.at("host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(request.headers.at("user-agent"), "SRV");
    // Without an Expect header, the body follows the headers at once instead of waiting for an
    // interim answer.
    EXPECT_EQ(request.headers.count("expect"), 0u);
    EXPECT_EQ(request.body, payload); // escaped once, when it was built
}

// appended is the text every payload of a call with the flag set should end with.
struct UserAgentCase
{
    const char* name;
    std::string registry; // the system version the fragment is made of
    std::string appended;
};

std::ostream& operator<<(std::ostream& out, const UserAgentCase& testCase)
{
    return out << testCase.name;
}

class SendBatchUserAgent : public CollectServerTest, public testing::WithParamInterface<UserAgentCase>
{
};

TEST_P(SendBatchUserAgent, AppendsTheFragmentEscapedOnlyWhenAsked)
{
    const UserAgentCase& c = GetParam();
    // The registry file lives for the whole test, so every call below reads the system version
    // from it.
    const ScopedRegistryFile registry(c.registry);
    TestHttpsServer server(trustedCredentials());
    // Two payloads with the flag set, then one without: the fragment must land on each payload of
    // the first call and on nothing in the second.
    ASSERT_TRUE(sendBatch({"v=1&t=event&ec=A", "v=1&t=event&ec=B"}, true, settingsFor(server.port())));
    ASSERT_TRUE(sendBatch({"v=1&t=event&ec=C"}, false, settingsFor(server.port())));
    EXPECT_EQ(targetsOf(server.requests()),
              (std::vector<std::string>{"POST /collect v=1&t=event&ec=A" + c.appended,
                                        "POST /collect v=1&t=event&ec=B" + c.appended,
                                        "POST /collect v=1&t=event&ec=C"}));
}

// Major dword a is 10 and minor is 0, which gives version "10.0" and the same escaped fragment the
// percent-encoding test expects. With an empty registry there is no version, so nothing is
// appended.
INSTANTIATE_TEST_SUITE_P(
    SystemVersions, SendBatchUserAgent,
    testing::Values(UserAgentCase{"KnownVersion",
                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                                  "\"CurrentMajorVersionNumber\"=dword:a\n"
                                  "\"CurrentMinorVersionNumber\"=dword:0\n",
                                  "&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
                    UserAgentCase{"UnknownVersion", "", ""}),
    [](const testing::TestParamInfo<UserAgentCase>& info) { return std::string(info.param.name); });

// payloadCount takes that many payloads from the front of kThreePayloads.
struct StatusCase
{
    const char* name;
    std::vector<int> statuses; // the server's answers, in order
    std::size_t payloadCount;
    bool result;
};

std::ostream& operator<<(std::ostream& out, const StatusCase& testCase)
{
    return out << testCase.name;
}

class SendBatchStatus : public CollectServerTest, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(SendBatchStatus, SucceedsOnlyWhenEveryRequestIsAnswered200)
{
    const StatusCase& c = GetParam();
    // The server answers successive requests with the given statuses, in order.
    TestHttpsServer server(trustedCredentials(), c.statuses);
    const std::vector<std::string> payloads(kThreePayloads.begin(), kThreePayloads.begin() + c.payloadCount);
    EXPECT_EQ(sendBatch(payloads, false, settingsFor(server.port())), c.result);

    // Every payload went, in order, over one connection; no redirect was followed.
    const std::vector<TestHttpsServer::Request> requests = server.requests();
    std::vector<std::string> expected;
    for (const std::string& payload : payloads)
        expected.push_back("POST /collect " + payload);
    // A failing status does not end the batch: in FailureInTheMiddle all three payloads still go,
    // and the result is false.
    EXPECT_EQ(targetsOf(requests), expected);
    EXPECT_EQ(server.connectionCount(), 1u);
}

// Only 200 counts as success, so 204 and 302 fail too. In FailureThenSuccess ({500, 200}), both
// payloads are sent, but the later 200 does not turn the result true.
INSTANTIATE_TEST_SUITE_P(
    Answers, SendBatchStatus,
    testing::Values(StatusCase{"Ok", {200}, 1, true}, StatusCase{"ServerError", {500}, 1, false},
                    StatusCase{"NoContent", {204}, 1, false}, StatusCase{"Redirect", {302}, 1, false},
                    StatusCase{"AllOk", {200, 200, 200}, 3, true},
                    StatusCase{"FailureInTheMiddle", {200, 500, 200}, 3, false},
                    StatusCase{"FailureThenSuccess", {500, 200}, 2, false},
                    StatusCase{"RedirectLast", {200, 200, 302}, 3, false}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// The handshake must fail before any request is written, so the server records none.
TEST_F(SendBatch, RefusesACertificateFromAnotherAuthority)
{
    const TestCertificateAuthority stranger("Another authority");
    TestHttpsServer server(stranger.issueLoopbackServerCertificate());
    EXPECT_FALSE(sendBatch(kThreePayloads, false, settingsFor(server.port())));
    EXPECT_TRUE(server.requests().empty());
}

// A certificate from the trusted authority that names another host than the one asked for.
TEST_F(SendBatch, RefusesACertificateForAnotherHost)
{
    for (const char* otherHost : {"IP:127.0.0.2", "DNS:collect.example"})
    {
        TestHttpsServer server(trustedCredentialsFor(otherHost));
        EXPECT_FALSE(sendBatch(kThreePayloads, false, settingsFor(server.port()))) << otherHost;
        EXPECT_TRUE(server.requests().empty()) << otherHost;
    }
}

TEST_F(SendBatch, FailsWithoutAnyCallWhenThereIsNothingToSendOrNowhereToSendIt)
{
    // namesLookedUp records every getaddrinfo call in this process, so an unchanged count
    // afterwards shows no name was looked up.
    const std::size_t lookupsBefore = namesLookedUp().size();
    TestHttpsServer server(trustedCredentials());
    EXPECT_FALSE(sendBatch({}, false, settingsFor(server.port())));

    StatisticsSettings noEndpoint = settingsFor(server.port());
    // Without an endpoint there is nowhere to send, even with payloads at hand.
    noEndpoint.collectEndpoint.reset();
    EXPECT_FALSE(sendBatch(kThreePayloads, false, noEndpoint));

    // The process's own settings name no endpoint either.
    const ScopedRegistryFile registry("");
    // This overload reads the settings itself; an empty registry gives no collect endpoint, as the
    // settings test's NothingConfigured case shows.
    EXPECT_FALSE(sendBatch(kThreePayloads, false));

    // The server is stopped before counting, so no connection can arrive after the check.
    server.stop();
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_EQ(namesLookedUp().size(), lookupsBefore); // no built-in endpoint elsewhere either
}

TEST_F(SendBatch, FailsOnARefusedConnection)
{
    // Nothing accepts on this port, so the connection fails and the batch reports false.
    EXPECT_FALSE(sendBatch(kThreePayloads, false, settingsFor(closedLoopbackPort())));
}

// A peer that takes the connection and then says nothing: after the TLS handshake (the server
// never answers the request) or before it (the listener never speaks TLS).
struct SilentPeerCase
{
    // speaksTls selects a TLS server that never answers the request; otherwise a plain listener
    // that never starts TLS is used.
    const char* name;
    bool speaksTls;
};

std::ostream& operator<<(std::ostream& out, const SilentPeerCase& testCase)
{
    return out << testCase.name;
}

class SendBatchSilentPeer : public CollectServerTest, public testing::WithParamInterface<SilentPeerCase>
{
};

TEST_P(SendBatchSilentPeer, GivesUpAfterTheTimeOutAndSendsNoMore)
{
    // Optionals let exactly one peer be built in place while it still lives for the whole test.
    std::optional<TestHttpsServer> server;
    std::optional<SilentLoopbackListener> listener;
    std::uint16_t port = 0;
    if (GetParam().speaksTls)
        port = server.emplace(trustedCredentials(), std::vector<int>{TestHttpsServer::kNeverAnswer}).port();
    else
        port = listener.emplace().port();

    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(sendBatch(kThreePayloads, false, settingsFor(port)));
    const auto elapsed = Clock::now() - start;

    // The 3 s time-out ended it, well before the overall limit of the request (10 s), and the batch
    // stopped there.
    EXPECT_GE(elapsed, milliseconds(kSendTimeoutMs - 500));
    // With the 3 s and 10 s named above, elapsed must lie between 2500 ms and 8000 ms, so a run
    // ended by the overall limit fails this check.
    EXPECT_LT(elapsed, milliseconds(kRequestLimitMs - 2000));
    if (server)
    {
        // Unlike a failing status, a time-out ends the batch: only the first payload reached the
        // server.
        EXPECT_EQ(server->requests().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SendBatchSilentPeer,
                         testing::Values(SilentPeerCase{"NeverAnswersTheRequest", true},
                                         SilentPeerCase{"NeverStartsTls", false}),
                         [](const testing::TestParamInfo<SilentPeerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SendBatch, AnAbandonedBatchEndsWithoutWaitingForAnyTimeOut)
{
    TestHttpsServer server(trustedCredentials(), {TestHttpsServer::kNeverAnswer});
    std::atomic<bool> abandon{false};
    // No time-out and a long overall limit: only abandoning can end this batch early.
    HttpPostRequest request("https://127.0.0.1:" + std::to_string(server.port()) + "/collect", kThreePayloads,
                            HttpPostOptions{.timeoutMs = -1, .requestLimitMs = 30000, .caFile = caFile(),
                                            .abandon = &abandon});
    // connect blocks until the batch ends, so it runs on its own thread while the test sets the
    // flag.
    std::future<void> batch = std::async(std::launch::async, [&] { request.connect(); });
    // Waits until the first request has arrived, so the flag is set while the request waits for an
    // answer that never comes.
    ASSERT_TRUE(server.waitForRequests(1, milliseconds(10000)));

    const Clock::time_point abandoned = Clock::now();
    abandon = true;
    ASSERT_EQ(batch.wait_for(milliseconds(5000)), std::future_status::ready);
    // Ending within one second of the flag shows abandoning does not wait for any timer.
    EXPECT_LT(Clock::now() - abandoned, milliseconds(1000));
    EXPECT_FALSE(request.succeeded());
    // The one request sent was never answered, so answeredCount stays 0.
    EXPECT_EQ(request.answeredCount(), 0u);
    EXPECT_EQ(server.requests().size(), 1u);
}

struct TimeoutCase
{
    std::int32_t given;
    std::int32_t normalised;
};

class NormaliseTimeout : public testing::TestWithParam<TimeoutCase>
{
};

TEST_P(NormaliseTimeout, ZeroIsThirtySecondsAndNegativeIsNone)
{
    EXPECT_EQ(normaliseTimeoutMs(GetParam().given), GetParam().normalised);
}

// 0 becomes 30000, any negative value becomes -1, and positive values, down to 1, pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Values, NormaliseTimeout,
                         testing::Values(TimeoutCase{0, 30000}, TimeoutCase{-1, -1}, TimeoutCase{-30000, -1},
                                         TimeoutCase{3000, 3000}, TimeoutCase{1, 1}));
} // namespace
