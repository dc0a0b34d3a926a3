/*
 * Turns the host's version text into executable version words and hands them to
 * win32::setExecutableVersion. A text that does not parse as four dot-separated numbers leaves the
 * version untouched.
 */
#include "HostExecutableVersion.h"

#include "AppEditor.h"

#include <array>
#include <charconv>
#include <cstdint>

std::optional<win32::ExecutableVersionWords> versionWordsOf(std::string_view versionText)
{
    std::array<std::uint16_t, 4> parts{};
    const char* position = versionText.data();
    const char* const end = versionText.data() + versionText.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (position == end || *position != '.') {
                return std::nullopt;
            }
            ++position;
        }
        const std::from_chars_result read = std::from_chars(position, end, parts[i]);
        // This also refuses a part above 65535, which from_chars reports as out of range for a
        // 16-bit part.
        if (read.ec != std::errc() || read.ptr == position) {
            return std::nullopt;
        }
        position = read.ptr;
    }
    // Text left over after four parts, as in "1.2.3.4.5", is refused here.
    if (position != end) {
        return std::nullopt;
    }
    const std::uint32_t most = win32::makeVersionWord(parts[0], parts[1]);
    const std::uint32_t least = win32::makeVersionWord(parts[2], parts[3]);
    return win32::ExecutableVersionWords{most, least, most, least};
}

void setHostExecutableVersion()
{
    if (const std::optional<win32::ExecutableVersionWords> words = versionWordsOf(kHostApplicationVersion)) {
        win32::setExecutableVersion(*words);
    }
}
