#include "AAXText.h"

#include <cstring>

namespace mivoaax {

std::string_view cutText(std::string_view text, std::size_t maxBytes) noexcept
{
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    // Back off continuation bytes (10xxxxxx) so that the cut falls before a sequence's first byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

Result copyText(std::string_view text, char* buffer, std::int32_t capacityInBytes) noexcept
{
    if (buffer == nullptr || capacityInBytes < 1) {
        return kErrorNullObject;
    }
    const std::string_view cut = cutText(text, static_cast<std::size_t>(capacityInBytes) - 1);
    if (!cut.empty()) {
        std::memcpy(buffer, cut.data(), cut.size());
    }
    buffer[cut.size()] = '\0';
    return kSuccess;
}

} // namespace mivoaax
