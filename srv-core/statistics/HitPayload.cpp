/*
 * Turns one usage record plus the client's defaults into a measurement-protocol query string.
 * buildHitPayload picks the hit type, starts the string with makeHead, adds optional fields gated
 * by the record's flags and ends with the cache buster; appendParameter percent-encodes every
 * value while keys go in as they are.
 */
#include "HitPayload.h"

#include "PercentEncode.h"
#include "StatisticsConstants.h"
#include "StatisticsRandom.h"
#include "WindowsVersion.h"

namespace
{
void appendParameter(std::string& payload, std::string_view key, std::string_view value)
{
    // Every parameter brings its own leading '&'; only the "v=" that makeHead writes starts
    // without one.
    payload += '&';
    payload += key;
    payload += '=';
    payload += percentEncodeValue(value);
}

void appendParameterWhenSet(std::string& payload, std::string_view key, std::string_view value)
{
    if (!value.empty())
        appendParameter(payload, key, value);
}

std::string_view ownOrDefault(const std::string& own, std::string_view fallback)
{
    // The record's own text wins whenever it is not empty; an empty record tid takes the client's.
    return own.empty() ? fallback : std::string_view(own);
}

bool hasFlag(const UsageEventRecord& record, std::int32_t flag)
{
    return (record.flags & flag) != 0;
}

std::string defaultEventAction(const ClientPayloadTexts& client)
{
    // With format "AAX", host "Host" and version "1.2.3" this yields "AAX; DAW: Host, 1.2.3";
    // without a version it ends at the host name.
    std::string action(client.plugInFormat);
    action += "; DAW: ";
    action += client.hostName;
    if (!client.hostVersion.empty())
    {
        action += ", ";
        action += client.hostVersion;
    }
    return action;
}

// "v=1&t=<type>&tid=...&cid=..."
std::string makeHead(std::string_view hitType, const UsageEventRecord& record, const ClientPayloadTexts& client)
{
    std::string head = "v=" + percentEncodeValue(statistics::kProtocolVersion);
    appendParameter(head, "t", hitType);
    // tid and cid are written even when both sources are empty, unlike uid.
    appendParameter(head, "tid", ownOrDefault(record.trackingId, client.trackingId));
    appendParameter(head, "cid", ownOrDefault(record.clientId, client.clientId));
    return head;
}
} // namespace

std::string buildHitPayload(const UsageEventRecord& record, const ClientPayloadTexts& client,
                            const void* clientAddress)
{
    const char* nonInteraction = record.nonInteraction ? "1" : "0";
    std::string payload;
    // A screen name takes precedence, so event fields on the same record are not sent.
    if (!record.screenName.empty())
    {
        payload = makeHead("screenview", record, client);
        appendParameter(payload, "cd", record.screenName);
        appendParameter(payload, "ni", nonInteraction);
    }
    else if (!record.eventCategory.empty())
    {
        payload = makeHead("event", record, client);
        appendParameter(payload, "ec", record.eventCategory);
        appendParameter(payload, "ni", nonInteraction);
        appendParameter(payload, "ea",
                        record.eventAction.empty() ? defaultEventAction(client) : record.eventAction);
        appendParameterWhenSet(payload, "el", record.eventLabel);
        // ev appears only for non-zero values; 5 gives "&ev=5".
        if (record.eventValue != 0)
            appendParameter(payload, "ev", std::to_string(record.eventValue));
    }
    else
    {
        return {};
    }

    appendParameterWhenSet(payload, "uid", ownOrDefault(record.userId, client.userId));

    if (hasFlag(record, kHitAppFields))
    {
        const std::string_view appName = ownOrDefault(record.appName, client.appName);
        const std::string_view appVersion = ownOrDefault(record.appVersion, client.appVersion);
        // Both must be present; a name without a version drops ds, an and av together.
        if (!appName.empty() && !appVersion.empty())
        {
            appendParameter(payload, "ds", "app");
            appendParameter(payload, "an", appName);
            appendParameter(payload, "av", appVersion);
        }
    }
    if (hasFlag(record, kHitFormatDimensions))
    {
        appendParameterWhenSet(payload, statistics::kPlugInFormatDimension, client.plugInFormat);
        appendParameterWhenSet(payload, statistics::kBitnessDimension, client.bitness);
    }
    if (hasFlag(record, kHitHostDimensions))
    {
        appendParameterWhenSet(payload, statistics::kHostNameDimension, client.hostName);
        appendParameterWhenSet(payload, statistics::kHostVersionDimension, client.hostVersion);
    }
    if (hasFlag(record, kHitChannelDimension))
        appendParameterWhenSet(payload, statistics::kChannelConfigurationDimension, client.channelConfiguration);
    if (hasFlag(record, kHitUserAgent))
        payload += encodeUserAgentFragment(client.userAgentFragment);

    // Always the last parameter.
    appendParameter(payload, "z", makeCacheBuster(clientAddress));
    return payload;
}

std::string encodeUserAgentFragment(std::string_view fragment)
{
    if (fragment.empty())
        return {};
    // When the prefix is present it is cut off, so only the rest is encoded after a fresh "ua"
    // key; otherwise the whole fragment is encoded.
    if (fragment.starts_with(kUserAgentFragmentPrefix))
        fragment.remove_prefix(std::string_view(kUserAgentFragmentPrefix).size());
    std::string encoded;
    appendParameter(encoded, "ua", fragment);
    return encoded;
}
