/*
 * Formats the running executable's version words as dotted text, preferring the product version
 * and falling back to the file version when the product's most significant word is zero.
 */
#include "HostVersion.h"

#include "ExecutableVersion.h"

#include <optional>

std::string getHostVersion()
{
    const std::optional<win32::ExecutableVersionWords> words = win32::executableVersion();
    if (!words)
        return {};
    const bool useProduct = words->productVersionMs != 0;
    const std::uint32_t mostSignificant = useProduct ? words->productVersionMs : words->fileVersionMs;
    const std::uint32_t leastSignificant = useProduct ? words->productVersionLs : words->fileVersionLs;
    const auto high = [](std::uint32_t word) { return std::to_string(word >> 16); };
    const auto low = [](std::uint32_t word) { return std::to_string(word & 0xFFFF); };

    std::string version = high(mostSignificant) + "." + low(mostSignificant) + "." + high(leastSignificant);
    if ((leastSignificant & 0xFFFF) != 0)
        version += "." + low(leastSignificant);
    return version;
}
