/*
 * Tests the utf8util conversions between UTF-8 and UTF-16, in both their std::string and
 * null-terminated pointer forms. Invalid UTF-8 must throw utf8_conversion_error from either form
 * with a fixed message, direction and error code, and that error is a std::runtime_error. Valid
 * text must round-trip exactly, including an embedded NUL when the string form is used. Empty and
 * null input give empty output, and the pointer forms stop at the first NUL. The UTF-16 to UTF-8
 * direction never throws in these cases; instead each unpaired surrogate becomes U+FFFD.
 */
#include "utf8util.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
struct InvalidCase
{
    const char* name;
    std::string utf8;
};

std::ostream& operator<<(std::ostream& out, const InvalidCase& testCase)
{
    return out << testCase.name;
}

class InvalidUtf8 : public testing::TestWithParam<InvalidCase>
{
};

TEST_P(InvalidUtf8, ThrowsTheInvalidSequenceErrorFromBothForms)
{
    const std::string& utf8 = GetParam().utf8;
    // Every input is converted once by the string form and once by the pointer form. None of them
    // holds a NUL, so both forms see the same bytes.
    for (const bool pointerForm : {false, true})
    {
        try
        {
            // The result is thrown away, and the conditional only chooses the overload. Getting
            // past this line means nothing was thrown.
            pointerForm ? utf8util::toUtf16(utf8.c_str()) : utf8util::toUtf16(utf8);
            ADD_FAILURE() << "no error from the " << (pointerForm ? "pointer" : "string") << " form";
        }
        catch (const utf8util::utf8_conversion_error& error)
        {
            EXPECT_STREQ(error.what(), "Invalid UTF-8 sequence found in input string.");
            EXPECT_EQ(error.direction(), 1);
            EXPECT_EQ(error.errorCode(), 1113);
        }
    }
}

// The cases cover truncated sequences, a continuation byte with no lead byte, overlong encodings,
// surrogate code points encoded in UTF-8, code points above U+10FFFF, and bytes that are never
// valid.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InvalidUtf8,
    testing::Values(InvalidCase{"CutBeforeAscii", "\xC3\x28"},
                    InvalidCase{"StrayContinuation", "a\x80"},
                    InvalidCase{"OverlongTwoBytes", "\xC0\xAF"},
                    InvalidCase{"OverlongThreeBytes", "\xE0\x80\xAF"},
                    InvalidCase{"OverlongFourBytes", "\xF0\x80\x80\xAF"},
                    InvalidCase{"HighSurrogate", "\xED\xA0\x80"},
                    InvalidCase{"LowSurrogate", "\xED\xBF\xBF"},
                    InvalidCase{"BeyondU10FFFF", "\xF4\x90\x80\x80"},
                    InvalidCase{"LeadByteF5", "\xF5\x80\x80\x80"},
                    InvalidCase{"ByteFF", "ok\xFF"},
                    InvalidCase{"CutAtTheEnd", "music \xF0\x9F\x8E"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(Utf8Util, TheErrorIsARuntimeError)
{
    // The explicit std::string picks the string overload rather than the pointer one.
    EXPECT_THROW(utf8util::toUtf16(std::string("\xC3\x28")), std::runtime_error);
}

TEST(Utf8Util, EmptyAndNullGiveEmptyTexts)
{
    EXPECT_EQ(utf8util::toUtf16(std::string()), u"");
    EXPECT_EQ(utf8util::toUtf16(""), u"");
    // The cast picks the pointer overload, and a null pointer must give empty text rather than an
    // error.
    EXPECT_EQ(utf8util::toUtf16(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(utf8util::toUtf8(std::u16string()), "");
    EXPECT_EQ(utf8util::toUtf8(u""), "");
    EXPECT_EQ(utf8util::toUtf8(static_cast<const char16_t*>(nullptr)), "");
}

struct RoundTripCase
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& testCase)
{
    return out << testCase.name;
}

class Utf8RoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(Utf8RoundTrip, ConvertsBothWays)
{
    const RoundTripCase& c = GetParam();
    // Checking both directions on the same pair shows that each conversion undoes the other.
    EXPECT_EQ(utf8util::toUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf8util::toUtf8(c.utf16), c.utf8);
}

// "HighestCodePoint" is U+10FFFF, the last valid code point, which becomes the pair DBFF DFFF; one
// step higher, "BeyondU10FFFF" throws. The length-taking constructors keep the NUL in the last
// case.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8RoundTrip,
    testing::Values(RoundTripCase{"Ascii", "Film 5.1", u"Film 5.1"},
                    RoundTripCase{"TwoBytes", "Caf\xC3\xA9", u"Caf\u00E9"},
                    RoundTripCase{"ThreeBytes", "\xE2\x82\xAC 12", u"\u20AC 12"},
                    // U+1F3B5 is the surrogate pair D83C DFB5.
                    RoundTripCase{"FourBytes", "\xF0\x9F\x8E\xB5", std::u16string{0xD83C, 0xDFB5}},
                    RoundTripCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
                    RoundTripCase{"EmbeddedNulKeptByTheStringForm", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(Utf8Util, PointerFormsStopAtTheFirstNul)
{
    EXPECT_EQ(utf8util::toUtf16("ab\0\xFF"), u"ab"); // the invalid byte after the NUL is never read
    // Without the stop at the NUL, the lone 0xD800 would turn into a replacement character in the
    // output.
    const char16_t utf16[] = {u'a', u'b', 0, 0xD800, 0};
    EXPECT_EQ(utf8util::toUtf8(utf16), "ab");
}

TEST(Utf8Util, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // U+FFFD in UTF-8. Each bad unit is replaced one for one, and the units around it are kept.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8util::toUtf8(std::u16string{0xD800, u'a'}), replacement + "a");
    EXPECT_EQ(utf8util::toUtf8(std::u16string{u'a', 0xDC00}), "a" + replacement);
    EXPECT_EQ(utf8util::toUtf8(std::u16string{0xDC00, 0xD800}), replacement + replacement); // reversed pair
    EXPECT_EQ(utf8util::toUtf8(std::u16string{u'x', 0xDBFF}), "x" + replacement);         // cut at the end
    // The pointer form acts the same way: '!' is not a low surrogate, so 0xD83C is replaced and
    // '!' is still converted.
    const char16_t pointerText[] = {0xD83C, u'!', 0};
    EXPECT_EQ(utf8util::toUtf8(pointerText), replacement + "!");
}
} // namespace
