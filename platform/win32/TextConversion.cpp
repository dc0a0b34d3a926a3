/*
 * Converts between UTF-8 and UTF-16 by decoding each text into code points and passing them to a
 * callback. decodeUtf8At reads one UTF-8 sequence or one maximal invalid subpart, and
 * forEachUtf8CodePoint and forEachUtf16CodePoint walk a whole text. Each public pair uses the same
 * walk twice: once to count the output length, then again to write into a buffer of that length.
 * The callback returns false to stop the walk, which the writers do when the buffer is too short;
 * a final size check catches a buffer that is too long.
 */
#include "TextConversion.h"

namespace win32
{
namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of decoding: a code point and the bytes it took, or one maximal invalid subpart.
struct Utf8Step
{
    char32_t codePoint;
    std::size_t lengthBytes;
    // False for an invalid subpart; codePoint is then U+FFFD and lengthBytes is the number of
    // bytes to skip.
    bool valid;
};

// Decodes the sequence that starts at text[pos] (pos < text.size()). The ranges of the second byte
// after E0, ED, F0 and F4 are what exclude overlong forms, surrogates and values above U+10FFFF.
Utf8Step decodeUtf8At(std::string_view text, std::size_t pos)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byteAt(pos);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t continuationBytes = 0;
    char32_t codePoint = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        continuationBytes = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        continuationBytes = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // below: an overlong form of U+0000-U+07FF
        if (lead == 0xED)
            high = 0x9F; // above: a surrogate
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        continuationBytes = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // below: an overlong form of U+0000-U+FFFF
        if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    }
    else
    {
        // The stray continuation bytes 80-BF and the lead bytes C0, C1 and F5-FF each count as one
        // invalid byte.
        return {kReplacementCharacter, 1, false};
    }

    for (std::size_t i = 1; i <= continuationBytes; ++i)
    {
        if (pos + i >= text.size())
            return {kReplacementCharacter, i, false};
        const unsigned next = byteAt(pos + i);
        if (next < low || next > high)
            return {kReplacementCharacter, i, false};
        // E2 82 AC builds 2, then 2<<6|2 = 130, then 130<<6|0x2C = 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
        // The narrowed range applies to the second byte only.
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, continuationBytes + 1, true};
}

// Calls emit with every code point of the text; false at the first invalid subpart under Refuse.
template <class Emit>
bool forEachUtf8CodePoint(std::string_view text, InvalidUtf8 policy, Emit&& emit)
{
    for (std::size_t pos = 0; pos < text.size();)
    {
        const Utf8Step step = decodeUtf8At(text, pos);
        // Under Replace, the U+FFFD of an invalid step is emitted like any other code point.
        if (!step.valid && policy == InvalidUtf8::Refuse)
            return false;
        if (!emit(step.codePoint))
            return false;
        pos += step.lengthBytes;
    }
    return true;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls emit with every code point of the text, an unpaired surrogate read as U+FFFD.
template <class Emit>
bool forEachUtf16CodePoint(std::u16string_view text, Emit&& emit)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos)
    {
        const char16_t unit = text[pos];
        char32_t codePoint = unit;
        if (isHighSurrogate(unit) && pos + 1 < text.size() && isLowSurrogate(text[pos + 1]))
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit is
            // consumed along with the high one.
            codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[pos + 1]) - 0xDC00);
            ++pos;
        }
        else if (isHighSurrogate(unit) || isLowSurrogate(unit))
        {
            codePoint = kReplacementCharacter;
        }
        if (!emit(codePoint))
            return false;
    }
    return true;
}

std::size_t utf16Units(char32_t codePoint) { return codePoint >= 0x10000 ? 2 : 1; }

std::size_t utf8Bytes(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}
} // namespace

std::optional<std::size_t> utf16LengthOfUtf8(std::string_view utf8, InvalidUtf8 policy)
{
    std::size_t units = 0;
    const bool valid = forEachUtf8CodePoint(utf8, policy, [&](char32_t codePoint) {
        units += utf16Units(codePoint);
        return true;
    });
    if (!valid)
        return std::nullopt;
    return units;
}

bool convertUtf8ToUtf16(std::string_view utf8, InvalidUtf8 policy, std::span<char16_t> out)
{
    std::size_t written = 0;
    const bool converted = forEachUtf8CodePoint(utf8, policy, [&](char32_t codePoint) {
        // written never exceeds out.size(), so this difference cannot wrap; a buffer that is too
        // short stops the walk.
        if (out.size() - written < utf16Units(codePoint))
            return false;
        if (codePoint >= 0x10000)
        {
            // 0x1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten
            // bits, 0x200, give DE00.
            out[written++] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
        {
            out[written++] = static_cast<char16_t>(codePoint);
        }
        return true;
    });
    // A buffer longer than the text also fails, so a size mismatch always shows in the result.
    return converted && written == out.size();
}

std::size_t utf8LengthOfUtf16(std::u16string_view utf16)
{
    std::size_t bytes = 0;
    // The callback always returns true, so the walk never stops early; an unpaired surrogate
    // counts as the three bytes of U+FFFD.
    forEachUtf16CodePoint(utf16, [&](char32_t codePoint) {
        bytes += utf8Bytes(codePoint);
        return true;
    });
    return bytes;
}

bool convertUtf16ToUtf8(std::u16string_view utf16, std::span<char> out)
{
    std::size_t written = 0;
    const bool converted = forEachUtf16CodePoint(utf16, [&](char32_t codePoint) {
        const std::size_t length = utf8Bytes(codePoint);
        if (out.size() - written < length)
            return false;
        const auto put = [&](unsigned value) { out[written++] = static_cast<char>(value); };
        switch (length)
        {
        case 1:
            put(codePoint);
            break;
        case 2:
            put(0xC0 | (codePoint >> 6));
            put(0x80 | (codePoint & 0x3F));
            break;
        case 3:
            // The U+FFFD written for an unpaired surrogate comes out as EF BF BD.
            put(0xE0 | (codePoint >> 12));
            put(0x80 | ((codePoint >> 6) & 0x3F));
            put(0x80 | (codePoint & 0x3F));
            break;
        default:
            put(0xF0 | (codePoint >> 18));
            put(0x80 | ((codePoint >> 12) & 0x3F));
            put(0x80 | ((codePoint >> 6) & 0x3F));
            put(0x80 | (codePoint & 0x3F));
            break;
        }
        return true;
    });
    return converted && written == out.size();
}
std::optional<std::u16string> utf8ToUtf16(std::string_view utf8, InvalidUtf8 policy)
{
    const std::optional<std::size_t> units = utf16LengthOfUtf8(utf8, policy);
    if (!units)
        return std::nullopt;
    std::u16string text(*units, u'\0');
    // The buffer has exactly the length counted under the same policy, so this call fills it
    // completely.
    convertUtf8ToUtf16(utf8, policy, text);
    return text;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string text(utf8LengthOfUtf16(utf16), '\0');
    convertUtf16ToUtf8(utf16, text);
    return text;
}
} // namespace win32
