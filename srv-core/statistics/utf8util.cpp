/*
 * Converts UTF-8 std::string to UTF-16 std::u16string and back through the win32 helpers in two
 * steps: measure the output length, then fill a buffer of exactly that size. Each public overload
 * forwards to one of two internal routines, and the pointer forms turn null into an empty result.
 * Each failure throws utf8_conversion_error, whose message, direction and code name the step that
 * failed.
 */
#include "utf8util.h"

#include "TextConversion.h"

#include <climits>
#include <string_view>

namespace utf8util
{
namespace
{
constexpr char kInvalidUtf8[] = "Invalid UTF-8 sequence found in input string.";
constexpr char kUtf16LengthFailed[] = "Can't get length of UTF-16 string (MultiByteToWideChar failed).";
constexpr char kUtf16ConversionFailed[] = "Can't convert string from UTF-8 to UTF-16 (MultiByteToWideChar failed).";
constexpr char kUtf8LengthFailed[] = "Can't get length of UTF-8 string (WideCharToMultiByte failed).";
constexpr char kUtf8ConversionFailed[] = "Can't convert string from UTF-16 to UTF-8 (WideCharToMultiByte failed).";

// The system calls take int lengths, so inputs or results longer than INT_MAX units are rejected
// before any call.
constexpr std::size_t kMaxLength = INT_MAX;

std::u16string convertToUtf16(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    if (utf8.size() > kMaxLength)
        throw utf8_conversion_error(kUtf16LengthFailed, kDirectionUtf8ToUtf16, kErrorInvalidParameter);
    // Strict measurement: an invalid sequence yields no length and throws, so only well-formed
    // input reaches the conversion below.
    const std::optional<std::size_t> units = win32::utf16LengthOfUtf8(utf8, win32::InvalidUtf8::Refuse);
    if (!units)
        throw utf8_conversion_error(kInvalidUtf8, kDirectionUtf8ToUtf16, kErrorNoUnicodeTranslation);
    std::u16string utf16(*units, u'\0');
    if (!win32::convertUtf8ToUtf16(utf8, win32::InvalidUtf8::Replace, utf16))
        throw utf8_conversion_error(kUtf16ConversionFailed, kDirectionUtf8ToUtf16, kErrorInsufficientBuffer);
    return utf16;
}

std::string convertToUtf8(std::u16string_view utf16)
{
    if (utf16.empty())
        return {};
    if (utf16.size() > kMaxLength)
        throw utf8_conversion_error(kUtf8LengthFailed, kDirectionUtf16ToUtf8, kErrorInvalidParameter);
    const std::size_t bytes = win32::utf8LengthOfUtf16(utf16);
    // Each UTF-16 unit can need up to three UTF-8 bytes, so the result can pass the limit even
    // when the input does not.
    if (bytes > kMaxLength)
        throw utf8_conversion_error(kUtf8LengthFailed, kDirectionUtf16ToUtf8, kErrorInsufficientBuffer);
    std::string utf8(bytes, '\0');
    if (!win32::convertUtf16ToUtf8(utf16, utf8))
        throw utf8_conversion_error(kUtf8ConversionFailed, kDirectionUtf16ToUtf8, kErrorInsufficientBuffer);
    return utf8;
}
} // namespace

std::u16string toUtf16(const std::string& utf8)
{
    return convertToUtf16(utf8);
}

std::u16string toUtf16(const char* utf8)
{
    // A string_view built from a pointer stops at the first NUL, while the std::string overload
    // converts every unit, embedded NULs included.
    return utf8 == nullptr ? std::u16string() : convertToUtf16(utf8);
}

std::string toUtf8(const std::u16string& utf16)
{
    return convertToUtf8(utf16);
}

std::string toUtf8(const char16_t* utf16)
{
    return utf16 == nullptr ? std::string() : convertToUtf8(utf16);
}
} // namespace utf8util
