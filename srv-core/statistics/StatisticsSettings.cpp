/*
 * Reads the statistics settings from the product key under the local-machine root. The tracking id
 * falls back to the default, the collect endpoint is kept only when its host and port pass their
 * checks, and the trust-store file is taken as read. statisticsSettings caches the result in a
 * function-local static, whose first initialisation the language makes thread-safe.
 */
#include "StatisticsSettings.h"

#include "RegistryLookup.h"
#include "StatisticsConstants.h"
#include "utf8util.h"

#include <algorithm>

namespace
{
constexpr char16_t kProductKey[] = u"Software\\Brannock\\Mv6n";
constexpr char16_t kTrackingIdValue[] = u"StatisticsTrackingId";
constexpr char16_t kCollectHostValue[] = u"StatisticsCollectHost";
constexpr char16_t kCollectPortValue[] = u"StatisticsCollectPort";
constexpr char16_t kCaFileValue[] = u"StatisticsCaFile";
constexpr std::uint16_t kHttpsPort = 443;
constexpr std::size_t kMaxHostNameLength = 253; // the longest DNS name

bool isPlainHostName(const std::u16string& name)
{
    // Accepts 1 to 253 units, each an ASCII letter, digit, "." or "-"; anything else, such as a
    // blank, a colon or a non-ASCII letter, fails.
    return !name.empty() && name.size() <= kMaxHostNameLength &&
           std::all_of(name.begin(), name.end(), [](char16_t c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                      c == u'.' || c == u'-';
           });
}

std::optional<CollectEndpoint> readCollectEndpoint(const win32::RegistryKey& key)
{
    std::u16string hostName;
    if (!readRegistryString(key, kCollectHostValue, hostName) || !isPlainHostName(hostName))
        return std::nullopt;
    CollectEndpoint endpoint{utf8util::toUtf8(hostName), kHttpsPort};
    // An absent port keeps 443. A present one that is not a number, or is 0 or above 65535 (70000,
    // say), drops the whole endpoint, not just the port.
    if (const std::optional<win32::RegistryValue> port = key.queryValue(kCollectPortValue))
    {
        if (port->type != win32::RegistryValueType::Number || port->number == 0 || port->number > 65535)
            return std::nullopt;
        endpoint.port = static_cast<std::uint16_t>(port->number);
    }
    return endpoint;
}
} // namespace

StatisticsSettings readStatisticsSettings()
{
    StatisticsSettings settings{statistics::kDefaultTrackingId, std::nullopt, {}};
    const std::optional<win32::RegistryKey> key = win32::RegistryKey::openLocalMachine(kProductKey);
    if (!key)
        return settings;
    std::u16string trackingId;
    // An empty stored id keeps the default rather than leaving the id empty.
    if (readRegistryString(*key, kTrackingIdValue, trackingId) && !trackingId.empty())
        settings.trackingId = utf8util::toUtf8(trackingId);
    settings.collectEndpoint = readCollectEndpoint(*key);
    std::u16string caFile;
    // An empty stored path leaves caFile empty, which means the system's trust store.
    if (readRegistryString(*key, kCaFileValue, caFile))
        settings.caFile = utf8util::toUtf8(caFile);
    return settings;
}

const StatisticsSettings& statisticsSettings()
{
    static const StatisticsSettings settings = readStatisticsSettings();
    return settings;
}

const std::string& trackingId()
{
    return statisticsSettings().trackingId;
}
