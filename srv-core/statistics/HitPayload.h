#pragma once

#include "UsageEventRecord.h"

#include <string>
#include <string_view>

// The client's side of a payload: its defaults and the texts of its custom dimensions.
// The statistics client fills it from its own fields for every payload it builds.
struct ClientPayloadTexts
{
    std::string_view trackingId; // when the record has none
    std::string_view clientId;   // when the record has none
    std::string_view userId;     // when the record has none
    std::string_view appName;    // when the record has none
    std::string_view appVersion; // when the record has none
    std::string_view hostName;             // cd1; part of the default event action
    std::string_view hostVersion;          // cd2; part of the default event action
    std::string_view plugInFormat;         // cd3; heads the default event action
    std::string_view bitness;              // cd4
    std::string_view channelConfiguration; // cd5
    std::string_view userAgentFragment;    // "&ua=..." as buildUserAgentFragment makes it, or empty
};

// The measurement-protocol payload of one hit, ready to post: parameters "key=value" joined by
// "&", every value percent-encoded with "&" and "=" escaped (see PercentEncode.h), keys as they
// are. Empty when the record has neither a screen name nor an event category.
//
// In order:
//   v=1&t=screenview&tid&cid&cd&ni         when the record has a screen name (its event fields
//                                          are then not sent), else
//   v=1&t=event&tid&cid&ec&ni&ea[&el][&ev] el only when set, ev only when not 0 ("%d");
//                                          ea without an action: plug-in format + "; DAW: " +
//                                          host name [+ ", " + host version when there is one];
//   [&uid]                                 when the record or the client has a user id;
//   flag 0x01: &ds=app&an&av               only when both an and av are not empty;
//   flag 0x08: [&cd3][&cd4]   flag 0x10: [&cd1][&cd2]   flag 0x20: [&cd5]   each when not empty;
//   flag 0x02: [&ua]                       when the client has a user-agent fragment;
//   &z=<n>z<n>                             a fresh cache buster (StatisticsRandom.h), seeded with
//                                          clientAddress among others.
// tid, cid, uid, an and av are the record's, or the client's when the record's are empty.
// Thread-safe; never throws except std::bad_alloc.
std::string buildHitPayload(const UsageEventRecord& record, const ClientPayloadTexts& client,
                            const void* clientAddress);

// A user-agent fragment as it goes on the wire: "&ua=" and the encoded value (see
// percentEncodeValue), or empty for an empty fragment. For the sender when it appends the fragment
// to payloads that are already encoded.
std::string encodeUserAgentFragment(std::string_view fragment);
