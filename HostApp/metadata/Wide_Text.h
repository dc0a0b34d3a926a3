#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

// Unsigned 128-bit value: UMIDs, UUIDs and MD5 digests as numbers.
using UInt128 = unsigned __int128;

// Conversions of the metadata engine's wide text: every field value is held as
// UTF-16 code units in a std::u16string (wchar_t is four bytes on Linux, so the
// standard wide string of the file formats is std::u16string here).
//
// Every conversion is a pure function: no shared state, safe on any thread,
// independent of the process locale (numbers always use '.' and ASCII digits).
// None of them throws except std::bad_alloc.
class Wide_Text
{
public:
    Wide_Text() = delete;

    // --- Byte encodings -------------------------------------------------------

    // UTF-8 bytes up to the first zero byte (or the end of the view). One to
    // four-byte sequences are decoded; characters beyond the Basic Multilingual
    // Plane become a surrogate pair. Any malformed input (a stray or missing
    // continuation byte, an invalid lead byte, an overlong form, an encoded
    // surrogate, a code point above U+10FFFF) makes the whole result empty.
    static std::u16string fromUtf8(std::string_view bytes);

    // Code units up to the first zero unit, as UTF-8. A surrogate pair becomes
    // one four-byte sequence; a lone surrogate, which no UTF-8 text can carry,
    // becomes U+FFFD so that the bytes written always decode again.
    static std::string toUtf8(std::u16string_view text);

    // Windows-1252 bytes up to the first zero (the code page of most text that
    // Windows programs store as "ANSI"): ISO-8859-1 but for 0x80 to 0x9F,
    // which hold the euro sign, typographic quotes, dashes and a few letters.
    static std::u16string fromWindows1252(std::string_view bytes);

    // Text stored by programs that do not all write UTF-8: fromUtf8 when the
    // bytes are valid UTF-8, fromWindows1252 otherwise. wasUtf8, when given,
    // says which.
    static std::u16string fromUtf8OrWindows1252(std::string_view bytes, bool* wasUtf8 = nullptr);

    // The system's single-byte code page, ISO-8859-1: byte n is code unit n.
    // Both stop at the first zero. toAnsi gives an empty result when any
    // character lies above U+00FF (the conversion fails as a whole).
    static std::u16string fromAnsi(std::string_view bytes);
    static std::string toAnsi(std::u16string_view text);

    // The characters of a four-character code, first character from the most
    // significant byte, ending at the first zero byte; "(empty)" when nothing
    // remains. 0x666D7420 gives "fmt " (the space is kept).
    static std::u16string fromCode(std::uint32_t code);

    // --- Numbers to text ------------------------------------------------------

    // An integer in base 10 or 16, without leading zeros, letters upper case,
    // '-' in front of a negative value.
    template <std::integral Integer>
    static std::u16string fromNumber(Integer value, int base = 10);

    // A number with exactly two decimals: -23 gives "-23.00".
    static std::u16string fromFixed2(double value);

    // Upper-case hexadecimal with at least minimumDigits digits (leading zeros
    // added, at most 32): by default without leading zeros, "0" for zero; with
    // 32 the fixed-width form of digests.
    static std::u16string fromUInt128Hex(UInt128 value, int minimumDigits = 1);

    // A duration as HH:MM:SS.mmm: whole hours with at least two digits, then
    // minutes and seconds with two digits and milliseconds with three.
    static std::u16string fromMilliseconds(std::uint64_t milliseconds);

    // "UTC YYYY-MM-DD HH:MM:SS" of a count of seconds since 1970-01-01 00:00:00
    // UTC. Accepts every 32-bit count and beyond (years past 9999 get more digits).
    static std::u16string fromUnixSeconds(std::uint64_t seconds);

    // A time in milliseconds since 1601-01-01 UTC (the Windows file-time epoch):
    // empty before 1970-01-01, otherwise fromUnixSeconds of the whole seconds
    // since 1970, '.', and the milliseconds with three digits.
    static std::u16string fromFileTimeMs(std::uint64_t milliseconds);

    // --- Text to numbers ------------------------------------------------------

    // The leading decimal number (blanks before it and one '+' are skipped):
    // empty or unreadable text gives 0, and so does a negative number. A
    // fractional part of .5 or more rounds up ("2.5" gives 3, "2.4" gives 2).
    // Values past the type's range saturate at its maximum instead of wrapping.
    static std::uint16_t toUInt16(std::u16string_view text);
    static std::uint64_t toUInt64(std::u16string_view text);

    // The leading decimal number (blanks before it and one '+' skipped) as a
    // 32-bit float; empty, unreadable, infinite or NaN text gives 0.
    static float toFloat(std::u16string_view text);

    // Exactly 32 hexadecimal digits (either case), the first most significant;
    // anything else gives 0.
    static UInt128 toHex128(std::u16string_view text);

    // Exactly 36 characters: hexadecimal digits with '-' at positions 8, 13, 18
    // and 23 (counted from 0); the 32 digits in order, the first most
    // significant. Anything else gives 0.
    static UInt128 toUuid128(std::u16string_view text);

    // --- Text operations ------------------------------------------------------

    // Change only the letters A to Z and a to z.
    static std::u16string toUpper(std::u16string_view text);
    static std::u16string toLower(std::u16string_view text);

    // Index of the first occurrence of character, or -1.
    static std::int64_t find(std::u16string_view text, char16_t character);

    // The text after the first occurrence of opening at or after start, up to
    // the following closing mark, or to the end when closing is empty or absent.
    // Empty when opening does not occur.
    static std::u16string between(std::u16string_view text, std::size_t start, std::u16string_view opening,
                                  std::u16string_view closing);

private:
    // ASCII digits and letters as code units, letters upper-cased.
    static std::u16string fromAsciiDigits(std::string_view digits);
};

// A number rounded to the nearest integer, an exact half upwards: the integer
// below it, plus 1 when the rest is 0.5 or more (-2.5 gives -2, 2.5 gives 3).
// NaN gives 0; values beyond the 64-bit range give its nearest end.
std::int64_t roundHalfUp(double value);

// Whether a code unit is an ASCII digit, 0 to 9.
constexpr bool isAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

template <std::integral Integer>
std::u16string Wide_Text::fromNumber(Integer value, int base)
{
    // 64 binary digits and a sign fit in 72 characters for every base of 2 or more.
    char digits[72];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, base);
    return fromAsciiDigits(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}
