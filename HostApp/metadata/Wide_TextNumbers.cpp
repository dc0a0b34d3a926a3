/*
 * Implements Wide_Text's number conversions and roundHalfUp. Numbers become text through
 * std::to_chars or a hexadecimal loop, always passed through fromAsciiDigits. Text becomes numbers
 * through a saturating decimal parser, a float parser and fixed-width hexadecimal parsers. The
 * decimal and float parsers skip leading blanks and one '+' with numberStart. toUInt16 reuses
 * toUInt64 and clamps its result.
 */
#include "Wide_Text.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
bool isBlank(char16_t unit)
{
    // Blanks are the space and '\t' through '\r': tab, line feed, vertical tab, form feed and
    // carriage return.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// Index of the first character after leading blanks and one '+'.
std::size_t numberStart(std::u16string_view text)
{
    std::size_t index = 0;
    while (index < text.size() && isBlank(text[index]))
    {
        ++index;
    }
    if (index < text.size() && text[index] == u'+')
    {
        ++index;
    }
    return index;
}

int hexDigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
    {
        return unit - u'0';
    }
    if (unit >= u'A' && unit <= u'F')
    {
        return unit - u'A' + 10;
    }
    if (unit >= u'a' && unit <= u'f')
    {
        return unit - u'a' + 10;
    }
    return -1;
}
} // namespace

std::u16string Wide_Text::fromFixed2(double value)
{
    // The largest double has 309 integer digits; sign, point and decimals fit too.
    char digits[320];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    return fromAsciiDigits(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

std::u16string Wide_Text::fromUInt128Hex(UInt128 value, int minimumDigits)
{
    char digits[32]; // 128 bits are 32 hexadecimal digits
    char* first = digits + sizeof digits;
    // The do-while emits at least one digit, so zero gives "0". It stops at 32 digits, so
    // minimumDigits above 32 acts as 32; 0xAB with minimumDigits 4 gives "00AB".
    do
    {
        *--first = "0123456789ABCDEF"[static_cast<unsigned>(value & 0xF)];
        value >>= 4;
    } while (first > digits && (value != 0 || digits + sizeof digits - first < minimumDigits));
    return fromAsciiDigits(std::string_view(first, static_cast<std::size_t>(digits + sizeof digits - first)));
}

std::uint64_t Wide_Text::toUInt64(std::u16string_view text)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::size_t index = numberStart(text);
    std::uint64_t value = 0;
    for (; index < text.size() && isAsciiDigit(text[index]); ++index)
    {
        const unsigned digit = text[index] - u'0';
        // If value exceeds (largest − digit) / 10, then value × 10 + digit would pass the maximum,
        // so the value sticks at largest. A 20-digit "99999999999999999999" gives 2^64 − 1.
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    // Half up: .5 or more of a unit, which the first decimal alone decides.
    const bool roundsUp =
        index + 1 < text.size() && text[index] == u'.' && text[index + 1] >= u'5' && text[index + 1] <= u'9';
    if (roundsUp && value != largest)
    {
        ++value;
    }
    return value;
}

std::uint16_t Wide_Text::toUInt16(std::u16string_view text)
{
    const std::uint64_t value = toUInt64(text);
    constexpr std::uint16_t largest = std::numeric_limits<std::uint16_t>::max();
    return value > largest ? largest : static_cast<std::uint16_t>(value);
}

float Wide_Text::toFloat(std::u16string_view text)
{
    std::size_t index = numberStart(text);
    // from_chars refuses a leading '+' but takes '-', so without this check "+-1" would parse as
    // −1.
    const bool plusSkipped = index > 0 && text[index - 1] == u'+';
    std::string ascii;
    // Copying stops at the first non-ASCII unit; from_chars ignores any trailing characters it
    // cannot parse.
    for (; index < text.size() && text[index] < 0x80; ++index)
    {
        ascii.push_back(static_cast<char>(text[index]));
    }
    if (plusSkipped && !ascii.empty() && (ascii.front() == '+' || ascii.front() == '-'))
    {
        return 0.0f; // a second sign
    }
    float value = 0.0f;
    const std::from_chars_result end =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    // An out-of-range value sets ec. isfinite refuses "inf" and "nan", which the general format
    // accepts.
    if (end.ec != std::errc() || !std::isfinite(value))
    {
        return 0.0f;
    }
    return value;
}

UInt128 Wide_Text::toHex128(std::u16string_view text)
{
    if (text.size() != 32)
    {
        return 0;
    }
    UInt128 value = 0;
    for (const char16_t unit : text)
    {
        const int digit = hexDigitValue(unit);
        if (digit < 0)
        {
            return 0;
        }
        // Each digit shifts in four bits; exactly 32 digits fill the 128 bits.
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return value;
}

UInt128 Wide_Text::toUuid128(std::u16string_view text)
{
    if (text.size() != 36)
    {
        return 0;
    }
    UInt128 value = 0;
    for (std::size_t index = 0; index < text.size(); ++index)
    {
        // The dashes split the digits into groups of 8, 4, 4, 4 and 12.
        const bool dashPlace = index == 8 || index == 13 || index == 18 || index == 23;
        if (dashPlace)
        {
            if (text[index] != u'-')
            {
                return 0;
            }
            continue;
        }
        const int digit = hexDigitValue(text[index]);
        if (digit < 0)
        {
            return 0;
        }
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return value;
}

std::int64_t roundHalfUp(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    // 2^63 as a double; every double at or above it lies outside the range.
    constexpr double beyondLargest = 9223372036854775808.0;
    if (value >= beyondLargest)
    {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -beyondLargest)
    {
        return std::numeric_limits<std::int64_t>::min();
    }
    // Flooring makes the integer cast exact. −2.5 floors to −3 with a remainder of 0.5, giving −2;
    // 2.4 floors to 2 with 0.4 left, giving 2.
    const double below = std::floor(value);
    const auto result = static_cast<std::int64_t>(below);
    if (value - below >= 0.5 && result != std::numeric_limits<std::int64_t>::max())
    {
        return result + 1;
    }
    return result;
}
