#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 conversion in the two-call form of the system's conversion services: first ask
// for the output length, then convert into a buffer of exactly that length.
//
// UTF-8 is decoded strictly (Unicode 15, table 3-7): a stray continuation byte, a lead byte that
// cannot start a sequence (C0, C1, F5-FF), a cut sequence, an overlong form, an encoded surrogate
// (U+D800-U+DFFF) or a value beyond U+10FFFF is invalid. With InvalidUtf8::Replace each maximal
// invalid subpart becomes one U+FFFD, as the system does when it is given no flags.
// UTF-16 is encoded to UTF-8 with every unpaired surrogate replaced by U+FFFD, which is what the
// system does; this direction therefore never fails on its input.
//
// All functions are reentrant; the two-call functions allocate nothing.
namespace win32
{
enum class InvalidUtf8
{
    Refuse,  // the conversion fails (the system's "no Unicode translation")
    Replace  // each maximal invalid subpart becomes U+FFFD
};

// Number of UTF-16 units the text converts to; nullopt when it is invalid and policy is Refuse.
std::optional<std::size_t> utf16LengthOfUtf8(std::string_view utf8, InvalidUtf8 policy);

// Converts into out, which must hold exactly utf16LengthOfUtf8(utf8, policy) units.
// False when the text is invalid under Refuse or when out is not exactly that size.
bool convertUtf8ToUtf16(std::string_view utf8, InvalidUtf8 policy, std::span<char16_t> out);

// Number of UTF-8 bytes the text converts to.
std::size_t utf8LengthOfUtf16(std::u16string_view utf16);

// Converts into out, which must hold exactly utf8LengthOfUtf16(utf16) bytes; false otherwise.
bool convertUtf16ToUtf8(std::u16string_view utf16, std::span<char> out);

// Both calls in one: the converted text, or nullopt when it is invalid under Refuse.
std::optional<std::u16string> utf8ToUtf16(std::string_view utf8, InvalidUtf8 policy);
std::string utf16ToUtf8(std::u16string_view utf16);
} // namespace win32
