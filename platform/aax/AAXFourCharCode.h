// Four-character codes: identifiers of meters, chunks, products and components.
#pragma once

#include <cstdint>

namespace mivoaax {

// The four characters read as a big-endian 32-bit value: the first character is the most
// significant byte, so 'MinL' is 0x4D696E4C. A space is a character like any other ('Mo  ' ends
// in two spaces, 0x4D6F2020).
using FourCharCode = std::uint32_t;

// The code of a four-character literal; fourCharCode("Mo  ") == 0x4D6F2020. A literal of another
// length does not compile.
constexpr FourCharCode fourCharCode(const char (&text)[5]) noexcept
{
    return static_cast<FourCharCode>(static_cast<unsigned char>(text[0])) << 24
         | static_cast<FourCharCode>(static_cast<unsigned char>(text[1])) << 16
         | static_cast<FourCharCode>(static_cast<unsigned char>(text[2])) << 8
         | static_cast<FourCharCode>(static_cast<unsigned char>(text[3]));
}

} // namespace mivoaax
