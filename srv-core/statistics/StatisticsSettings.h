#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the usage statistics go, read from the product key "Software\Brannock\Mv6n" of the
// registry (see Registry.h):
//   "StatisticsTrackingId"   text    the analytics property; default statistics::kDefaultTrackingId
//   "StatisticsCollectHost"  text    host name of the collect endpoint; no default
//   "StatisticsCollectPort"  number  its port, 1 to 65535; default 443
//   "StatisticsCaFile"       text    a PEM file of the authorities that the collect host's
//                                    certificate must chain to; default: the system's trust store
// Without a collect host nothing is ever sent. A host that is not a plain DNS name or IPv4 address
// (letters, digits, "." and "-" only), or a port out of range or stored as text, leaves the
// endpoint unset as well, so a stray character can never reach the request line or its headers.

struct CollectEndpoint
{
    std::string hostName;
    std::uint16_t port = 443;
};

struct StatisticsSettings
{
    std::string trackingId;
    std::optional<CollectEndpoint> collectEndpoint; // nullopt: send nothing
    std::string caFile;                             // empty: the system's trust store
};

// Reads the settings now. Never throws except std::bad_alloc.
StatisticsSettings readStatisticsSettings();

// The settings as read at their first use in the process; they do not change afterwards.
// Thread-safe.
const StatisticsSettings& statisticsSettings();

// The tracking id of this process: statisticsSettings().trackingId.
const std::string& trackingId();
