/*
 * Turns payloads into request bodies, each with the same optional user-agent fragment appended,
 * and posts them with one HttpPostRequest to the endpoint in the settings; the shorter overload
 * uses the process-wide settings.
 */
#include "SendBatch.h"

#include "HitPayload.h"
#include "HttpPostRequest.h"
#include "WindowsVersion.h"

#include <utility>

namespace
{
// The endpoint's host is a plain name or IPv4 address (see StatisticsSettings.h), so it goes into
// the URL as it is.
std::string collectUrl(const CollectEndpoint& endpoint)
{
    // The port is always written into the URL, 443 included.
    return "https://" + endpoint.hostName + ":" + std::to_string(endpoint.port) + "/collect";
}
} // namespace

bool sendBatch(const std::vector<std::string>& payloads, bool appendUserAgent)
{
    return sendBatch(payloads, appendUserAgent, statisticsSettings());
}

bool sendBatch(const std::vector<std::string>& payloads, bool appendUserAgent, const StatisticsSettings& settings,
               const std::atomic<bool>* abandon)
{
    if (payloads.empty() || !settings.collectEndpoint)
        return false;

    // The fragment is built and encoded once and appended to every body, so all bodies of one
    // batch carry the same user agent.
    const std::string userAgent = appendUserAgent ? encodeUserAgentFragment(buildUserAgentFragment()) : std::string();
    std::vector<std::string> bodies;
    bodies.reserve(payloads.size());
    for (const std::string& payload : payloads)
        bodies.push_back(payload + userAgent);

    HttpPostRequest request(collectUrl(*settings.collectEndpoint), std::move(bodies),
                            HttpPostOptions{.timeoutMs = kSendTimeoutMs,
                                            .requestLimitMs = kRequestLimitMs,
                                            .caFile = settings.caFile,
                                            .abandon = abandon});
    // connect also sends the bodies; succeeded is false unless every body was answered with status
    // 200.
    request.connect();
    return request.succeeded();
}
