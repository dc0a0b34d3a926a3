#pragma once

#include <stdexcept>
#include <string>

// Conversion between the system's UTF-8 texts and UTF-16 texts (std::u16string: wchar_t is not
// 16 bits wide here).
//
// toUtf16 decodes strictly: a stray continuation byte, a cut sequence, an overlong form, an encoded
// surrogate or a value beyond U+10FFFF throws. toUtf8 never fails on its input: an unpaired
// surrogate becomes U+FFFD. An empty text or a null pointer gives an empty text. The string forms
// convert every unit, NUL included; the pointer forms stop at the first NUL.
//
// Every failure throws utf8_conversion_error, whose message, direction and error code tell which
// step failed:
//   "Invalid UTF-8 sequence found in input string."                            1, 1113
//   "Can't get length of UTF-16 string (MultiByteToWideChar failed)."          1, 87
//   "Can't convert string from UTF-8 to UTF-16 (MultiByteToWideChar failed)."  1, 122
//   "Can't get length of UTF-8 string (WideCharToMultiByte failed)."           0, 87 or 122
//   "Can't convert string from UTF-16 to UTF-8 (WideCharToMultiByte failed)."  0, 122
// Lengths are 32-bit ints in the system's conversion calls: an input of more than 2^31 - 1 units,
// or a UTF-8 result that long, fails the length step. Reentrant.
namespace utf8util
{
inline constexpr int kDirectionUtf16ToUtf8 = 0;
inline constexpr int kDirectionUtf8ToUtf16 = 1;

// The system's error codes that the conversion reports.
inline constexpr int kErrorInvalidParameter = 87;
inline constexpr int kErrorInsufficientBuffer = 122;
inline constexpr int kErrorNoUnicodeTranslation = 1113;

class utf8_conversion_error : public std::runtime_error
{
public:
    utf8_conversion_error(const std::string& message, int direction, int errorCode)
        : std::runtime_error(message), direction_(direction), errorCode_(errorCode)
    {
    }

    // kDirectionUtf8ToUtf16 or kDirectionUtf16ToUtf8.
    int direction() const noexcept { return direction_; }
    // One of the kError codes above.
    int errorCode() const noexcept { return errorCode_; }

private:
    int direction_;
    int errorCode_;
};

std::u16string toUtf16(const std::string& utf8);
std::u16string toUtf16(const char* utf8);

std::string toUtf8(const std::u16string& utf16);
std::string toUtf8(const char16_t* utf16);
} // namespace utf8util
