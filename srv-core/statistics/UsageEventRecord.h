#pragma once

#include <cstdint>
#include <string>

// Bits of UsageEventRecord::flags: which of the client's own parameters a payload carries.
inline constexpr std::int32_t kHitAppFields = 0x01;          // "ds=app", "an", "av"
inline constexpr std::int32_t kHitUserAgent = 0x02;          // "ua"
inline constexpr std::int32_t kHitFormatDimensions = 0x08;   // cd3 plug-in format, cd4 bitness
inline constexpr std::int32_t kHitHostDimensions = 0x10;     // cd1 host name, cd2 host version
inline constexpr std::int32_t kHitChannelDimension = 0x20;   // cd5 channel configuration
inline constexpr std::int32_t kHitAllFields = 63;            // the plug-ins' hits
inline constexpr std::int32_t kHitStandAloneFields = 19;     // MivoHost's hits: app fields, user agent, host

// One usage hit: a screen view when it has a screen name, else an event when it has an event
// category (see HitPayload.h). Empty texts take the client's defaults where it has one. A plain
// value: the queue copies it.
struct UsageEventRecord
{
    std::string trackingId;   // "tid"
    std::string clientId;     // "cid"
    std::string userId;       // "uid"
    std::string appName;      // "an"
    std::string appVersion;   // "av"
    std::string eventCategory; // "ec"
    std::string eventAction;  // "ea"; empty: the plug-in format and the host
    std::string eventLabel;   // "el"
    std::string screenName;   // "cd" of a screen view
    std::int32_t eventValue = 0;       // "ev"; 0 is not sent
    bool nonInteraction = false;       // "ni": "1" or "0"
    std::int32_t flags = kHitFormatDimensions; // kHit bits
};
