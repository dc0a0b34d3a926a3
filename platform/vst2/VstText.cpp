/*
 * Moves texts between strings and fixed host buffers, cutting at a limit each way.
 */
#include "VstText.h"

#include <algorithm>
#include <cstring>

void copyVstText(char* destination, std::string_view text, std::size_t limit) noexcept
{
    // e.g. a 40-character text with limit 32 writes 32 bytes, then the zero at index 32.
    const std::size_t length = std::min(text.size(), limit);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

std::string readVstText(const char* source, std::size_t limit)
{
    return std::string(source, strnlen(source, limit));
}
