/*
 * Reports the system version from the registry: the two REG_DWORD version numbers joined by ".",
 * or the REG_SZ CurrentVersion text when either number is missing. It also builds the user-agent
 * fragment from that version.
 */
#include "WindowsVersion.h"

#include "AnsiText.h"
#include "RegistryLookup.h"

#include <optional>

namespace
{
constexpr char16_t kVersionKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char16_t kMajorValue[] = u"CurrentMajorVersionNumber";
constexpr char16_t kMinorValue[] = u"CurrentMinorVersionNumber";
constexpr char16_t kVersionTextValue[] = u"CurrentVersion";

std::optional<std::uint32_t> readNumber(const win32::RegistryKey& key, const char16_t* name)
{
    const std::optional<win32::RegistryValue> value = key.queryValue(name);
    if (!value || value->type != win32::RegistryValueType::Number)
        return std::nullopt;
    return value->number;
}
} // namespace

std::string getWindowsVersion()
{
    const std::optional<win32::RegistryKey> key = win32::RegistryKey::openLocalMachine(kVersionKey);
    if (!key)
        return {};
    const std::optional<std::uint32_t> major = readNumber(*key, kMajorValue);
    // The minor number is read only when the major exists; major 10 with minor 0 gives "10.0".
    const std::optional<std::uint32_t> minor = major ? readNumber(*key, kMinorValue) : std::nullopt;
    if (major && minor)
    {
        // "%d": the 32-bit words read as signed numbers.
        return std::to_string(static_cast<std::int32_t>(*major)) + "." +
               std::to_string(static_cast<std::int32_t>(*minor));
    }

    std::u16string text;
    if (!readRegistryString(*key, kVersionTextValue, text))
        return {};
    return wideToAcp(text);
}

std::string buildUserAgentFragment()
{
    const std::string version = getWindowsVersion();
    // No version means no fragment at all, so a batch then appends nothing to its bodies.
    if (version.empty())
        return {};
    return kUserAgentFragmentPrefix + ("Mozilla / 5.0 (Windows NT " + version + ")");
}
