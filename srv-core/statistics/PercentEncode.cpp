/*
 * Percent-encodes text byte by byte through one loop: unreserved bytes are copied, "&" and "=" too
 * for percentEncode only, and every other byte becomes "%" plus two upper-case hexadecimal digits.
 */
#include "PercentEncode.h"

namespace
{
bool isUnreserved(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string encode(std::string_view text, bool keepSeparators)
{
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Reserves the input size, the smallest possible result: each byte yields one or three
    // characters, so "a b" grows from 3 to 5 ("a%20b").
    encoded.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || (keepSeparators && (byte == '&' || byte == '=')))
        {
            encoded += c;
        }
        else
        {
            encoded += '%';
            // The high nibble comes first and the low one second, so byte 0xC3 gives "%C3".
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}
} // namespace

std::string percentEncode(std::string_view text)
{
    return encode(text, true);
}

std::string percentEncodeValue(std::string_view value)
{
    return encode(value, false);
}
