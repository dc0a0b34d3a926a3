// Texts across the dispatcher: copied into a host's buffer cut to a limit, and read from a host's
// buffer no further than a limit. Both allocate nothing but the text they return.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes the first limit bytes of text (all of it when shorter) and a terminating zero to
// destination, which must hold limit + 1 bytes; no byte past that is touched.
void copyVstText(char* destination, std::string_view text, std::size_t limit) noexcept;

// The text at source up to its terminating zero, or its first limit bytes when no zero comes
// before them. source must not be null.
std::string readVstText(const char* source, std::size_t limit);
