/*
 * Tests win32's UTF-8 and UTF-16 conversions. In Replace mode, each maximal ill-formed subpart of
 * the input becomes one U+FFFD, while Refuse gives no value for the same input. Boundary code
 * points convert both ways, and the length queries agree with the sizes of the converted strings.
 * The functions that fill a caller's buffer accept only a buffer of the exact resulting length.
 */
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
using win32::InvalidUtf8;

// name is printed by operator<< and also serves as the gtest case name, so it must be unique and
// made only of letters, digits and underscores.
struct ReplacementCase
{
    const char* name;
    std::string utf8;
    std::u16string expected;
};

std::ostream& operator<<(std::ostream& out, const ReplacementCase& testCase)
{
    return out << testCase.name;
}

class Utf8Replacement : public testing::TestWithParam<ReplacementCase>
{
};

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD (the Unicode standard's
// recommended practice, chapter 3, "U+FFFD Substitution of Maximal Subparts").
TEST_P(Utf8Replacement, ReplacesEachMaximalInvalidSubpart)
{
    const ReplacementCase& c = GetParam();
    EXPECT_EQ(win32::utf8ToUtf16(c.utf8, InvalidUtf8::Replace), c.expected);
    // Every case holds ill-formed input, so the Refuse mode must give no value at all rather than
    // a partial string.
    EXPECT_EQ(win32::utf8ToUtf16(c.utf8, InvalidUtf8::Refuse), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Replacement,
    testing::Values(
        // The example of the Unicode standard's table 3-8.
        ReplacementCase{"StandardTable3_8", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                        u"\u0061\uFFFD\uFFFD\uFFFD\u0062\uFFFD\u0063\uFFFD\uFFFD\u0064"},
        ReplacementCase{"CutTwoByteBeforeAscii", "\xC3\x28", u"\uFFFD("},
        ReplacementCase{"CutThreeByteAtEnd", "a\xE2\x82", u"a\uFFFD"},
        ReplacementCase{"OverlongSlashEachByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        ReplacementCase{"OverlongThreeByteEachByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        ReplacementCase{"SurrogateEachByte", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        ReplacementCase{"BeyondMaximumEachByte", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        ReplacementCase{"ImpossibleByte", "x\xFFy", u"x\uFFFDy"}),
    [](const testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

TEST(TextConversion, BoundaryCodePointsConvertBothWays)
{
    // U+007F, U+0080, U+07FF, U+0800, U+D7FF, U+E000, U+FFFF, U+10000, U+10FFFF.
    const std::string utf8 = "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
                             "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
    const std::u16string utf16 = u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF";
    // Code points above U+FFFF take two UTF-16 units each, so the nine code points listed give
    // eleven units: seven single units plus two surrogate pairs.
    EXPECT_EQ(win32::utf16LengthOfUtf8(utf8, InvalidUtf8::Refuse), utf16.size());
    EXPECT_EQ(win32::utf8ToUtf16(utf8, InvalidUtf8::Refuse), utf16);
    EXPECT_EQ(win32::utf8LengthOfUtf16(utf16), utf8.size());
    EXPECT_EQ(win32::utf16ToUtf8(utf16), utf8);
}

TEST(TextConversion, ConversionRefusesABufferOfAnotherLength)
{
    const std::string utf8 = "\xE2\x82\xAC\xF0\x9F\x8E\xB5"; // U+20AC U+1F3B5: three units
    std::u16string tooShort(2, u'\0');
    std::u16string tooLong(4, u'\0');
    // The result needs exactly three units. A two-unit buffer and a four-unit buffer both fail, so
    // only an exact size is accepted.
    EXPECT_FALSE(win32::convertUtf8ToUtf16(utf8, InvalidUtf8::Refuse, tooShort));
    EXPECT_FALSE(win32::convertUtf8ToUtf16(utf8, InvalidUtf8::Refuse, tooLong));

    const std::u16string utf16 = u"\u20AC\U0001F3B5"; // seven bytes
    std::string shortBytes(6, '\0');
    EXPECT_FALSE(win32::convertUtf16ToUtf8(utf16, shortBytes));
}
} // namespace
