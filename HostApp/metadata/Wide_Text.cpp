/*
 * Implements the byte-encoding and text helpers of Wide_Text. fromUtf8 is strict and gives up
 * entirely on any malformed sequence, while toUtf8 replaces lone surrogates. fromAnsi and
 * fromWindows1252 decode single bytes, and a few ASCII-only case and search operations follow.
 * fromWindows1252 builds on fromAnsi, and fromUtf8OrWindows1252 picks between fromUtf8 and
 * fromWindows1252 by whether UTF-8 decoding produced anything. Every decoder stops at the first
 * zero.
 */
#include "Wide_Text.h"

namespace
{
constexpr char16_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text with each ASCII letter of the alphabet starting at from replaced by
// the same letter of the alphabet starting at to; nothing else changes.
std::u16string moveLetters(std::u16string_view text, char16_t from, char16_t to)
{
    std::u16string result(text);
    for (char16_t& unit : result)
    {
        // from + 25 covers the 26 letters: with from 'a' and to 'A', 'q' becomes 'Q'.
        if (unit >= from && unit <= from + 25)
        {
            unit = static_cast<char16_t>(unit - from + to);
        }
    }
    return result;
}

void appendUtf8(std::string& bytes, char32_t codePoint)
{
    // Picks the shortest form for the code point: U+00E9 is below 0x800 and becomes 0xC3 0xA9.
    if (codePoint < 0x80)
    {
        bytes.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        bytes.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        bytes.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        bytes.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}
} // namespace

std::u16string Wide_Text::fromUtf8(std::string_view bytes)
{
    std::u16string text;
    // Each byte yields at most one code unit (a four-byte sequence yields two), so this reserve is
    // enough.
    text.reserve(bytes.size());
    std::size_t index = 0;
    while (index < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        // A zero byte ends the text; whatever follows is ignored, even if malformed.
        if (lead == 0)
        {
            break;
        }
        if (lead < 0x80)
        {
            text.push_back(lead);
            ++index;
            continue;
        }

        std::size_t continuationCount = 0;
        char32_t codePoint = 0;
        char32_t smallestForLength = 0; // anything below is an overlong form
        // The lead's high bits give the sequence length, and its low bits start the code point.
        if ((lead & 0xE0) == 0xC0)
        {
            continuationCount = 1;
            codePoint = lead & 0x1F;
            smallestForLength = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            continuationCount = 2;
            codePoint = lead & 0x0F;
            smallestForLength = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            continuationCount = 3;
            codePoint = lead & 0x07;
            smallestForLength = 0x10000;
        }
        else
        {
            return {}; // a continuation byte without a lead, or 0xF8 to 0xFF
        }
        // The lead must be followed by continuationCount more bytes: a three-byte lead with only
        // itself and one byte left is refused, since 2 <= 2.
        if (bytes.size() - index <= continuationCount)
        {
            return {}; // the sequence is cut off by the end of the bytes
        }
        for (std::size_t k = 1; k <= continuationCount; ++k)
        {
            const auto continuation = static_cast<unsigned char>(bytes[index + k]);
            if ((continuation & 0xC0) != 0x80)
            {
                return {};
            }
            // Each continuation byte adds six bits below those already gathered.
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        // The bounds refuse overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 minimum for two
        // bytes.
        if (codePoint < smallestForLength || codePoint > 0x10FFFF || isHighSurrogate(codePoint)
            || isLowSurrogate(codePoint))
        {
            return {};
        }
        if (codePoint < 0x10000)
        {
            text.push_back(static_cast<char16_t>(codePoint));
        }
        else
        {
            // Outside the Basic Multilingual Plane the code point is split into a surrogate pair:
            // U+1F600 has offset 0xF600, giving 0xD83D then 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
        index += continuationCount + 1;
    }
    return text;
}

std::string Wide_Text::toUtf8(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t index = 0; index < text.size() && text[index] != 0; ++index)
    {
        const char32_t unit = text[index];
        // A high surrogate followed by a low one is rejoined into one code point, the inverse of
        // the split in fromUtf8.
        if (isHighSurrogate(unit) && index + 1 < text.size() && isLowSurrogate(text[index + 1]))
        {
            appendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (text[index + 1] - 0xDC00));
            ++index;
        }
        else if (isHighSurrogate(unit) || isLowSurrogate(unit))
        {
            appendUtf8(bytes, replacementCharacter);
        }
        else
        {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::u16string Wide_Text::fromAnsi(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
    {
        if (byte == 0)
        {
            break;
        }
        text.push_back(static_cast<unsigned char>(byte));
    }
    return text;
}

std::u16string Wide_Text::fromWindows1252(std::string_view bytes)
{
    // 0x80 to 0x9F; the five bytes the code page leaves undefined keep their
    // own value, as Windows itself decodes them.
    static constexpr char16_t upperControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::u16string text = fromAnsi(bytes);
    for (char16_t& unit : text)
    {
        if (unit >= 0x80 && unit <= 0x9F)
        {
            unit = upperControls[unit - 0x80];
        }
    }
    return text;
}

std::u16string Wide_Text::fromUtf8OrWindows1252(std::string_view bytes, bool* wasUtf8)
{
    std::u16string text = fromUtf8(bytes);
    // An empty result counts as valid UTF-8 only when the bytes are empty or start with zero.
    // Otherwise the emptiness means decoding failed.
    const bool utf8 = !text.empty() || bytes.empty() || bytes.front() == 0;
    if (wasUtf8 != nullptr)
    {
        *wasUtf8 = utf8;
    }
    return utf8 ? text : fromWindows1252(bytes);
}

std::string Wide_Text::toAnsi(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text)
    {
        if (unit == 0)
        {
            break;
        }
        // One unit above 0xFF fails the whole conversion rather than dropping or replacing it.
        if (unit > 0xFF)
        {
            return {};
        }
        bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
}

std::u16string Wide_Text::fromCode(std::uint32_t code)
{
    const char characters[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                static_cast<char>(code >> 8), static_cast<char>(code)};
    // fromAnsi stops at the first zero, so a code whose most significant byte is zero gives
    // "(empty)", whatever its other bytes are.
    std::u16string text = fromAnsi(std::string_view(characters, 4));
    if (text.empty())
    {
        return u"(empty)";
    }
    return text;
}

std::u16string Wide_Text::toUpper(std::u16string_view text)
{
    return moveLetters(text, u'a', u'A');
}

std::u16string Wide_Text::toLower(std::u16string_view text)
{
    return moveLetters(text, u'A', u'a');
}

std::int64_t Wide_Text::find(std::u16string_view text, char16_t character)
{
    const std::size_t index = text.find(character);
    return index == std::u16string_view::npos ? -1 : static_cast<std::int64_t>(index);
}

std::u16string Wide_Text::between(std::u16string_view text, std::size_t start, std::u16string_view opening,
                                  std::u16string_view closing)
{
    // A start past the end finds nothing, so the result is empty.
    const std::size_t openingIndex = text.find(opening, start);
    if (openingIndex == std::u16string_view::npos)
    {
        return {};
    }
    const std::size_t contentStart = openingIndex + opening.size();
    // An empty or missing closing mark takes the rest of the text.
    const std::size_t closingIndex = closing.empty() ? std::u16string_view::npos : text.find(closing, contentStart);
    if (closingIndex == std::u16string_view::npos)
    {
        return std::u16string(text.substr(contentStart));
    }
    return std::u16string(text.substr(contentStart, closingIndex - contentStart));
}

std::u16string Wide_Text::fromAsciiDigits(std::string_view digits)
{
    std::u16string text;
    text.reserve(digits.size());
    for (const char digit : digits)
    {
        // Lower-case letters from std::to_chars' hexadecimal output ('a' to 'f') become upper
        // case; digits, '-' and '.' pass through.
        text.push_back(static_cast<char16_t>(digit >= 'a' && digit <= 'z' ? digit - 'a' + 'A' : digit));
    }
    return text;
}
