/*
 * Tests the static conversions of Wide_Text: UTF-8 in both directions, one-byte ANSI text,
 * four-character codes, numbers and times to text, text to numbers, 128-bit hexadecimal and UUID
 * reading, ASCII case changes, find and between, plus the free function roundHalfUp. Input that a
 * conversion refuses gives an empty text or zero, never a partial result. The CommaLocale fixture
 * checks that number reading and writing do not follow the C locale's decimal separator.
 */
#include "CommaLocale.h"
#include "Wide_Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

namespace
{
// --- UTF-8 --------------------------------------------------------------------

struct Utf8Case
{
    const char* name;
    // Raw bytes; cases with an embedded zero are built with an explicit length so the zero is
    // kept.
    std::string bytes;
    std::u16string text;  // expected decoding; empty for refused input
    bool encodesBackExactly; // toUtf8 of text gives bytes again
};

std::ostream& operator<<(std::ostream& out, const Utf8Case& testCase)
{
    return out << testCase.name;
}

class Utf8Decoding : public testing::TestWithParam<Utf8Case>
{
};

// Decoding is all or nothing: one malformed sequence anywhere empties the whole result. The round
// trip is only checked where the case marks it, because text after a zero byte is lost.
TEST_P(Utf8Decoding, DecodesValidAndRefusesMalformedInputWhole)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Wide_Text::fromUtf8(c.bytes), c.text);
    if (c.encodesBackExactly)
    {
        EXPECT_EQ(Wide_Text::toUtf8(c.text), c.bytes);
    }
}

// A zero byte that ends the text cleanly just truncates it, but a zero inside a multi-byte
// sequence makes the input malformed. Overlong forms, encoded surrogates and values past U+10FFFF
// are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    testing::Values(
        Utf8Case{"Ascii", "Take 1", u"Take 1", true},
        Utf8Case{"Empty", "", u"", true},
        Utf8Case{"TwoBytes", "caf\xC3\xA9", u"caf\u00E9", true},
        Utf8Case{"ThreeBytes", "\xE2\x82\xAC 5", u"\u20AC 5", true},
        Utf8Case{"FourBytesBecomeASurrogatePair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5", true},
        Utf8Case{"LastOfTheBasicPlane", "\xEF\xBF\xBF", u"\uFFFF", true},
        Utf8Case{"FirstBeyondTheBasicPlane", "\xF0\x90\x80\x80", u"\U00010000", true},
        Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        Utf8Case{"LengthBoundaries", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", u"\u007F\u0080\u07FF\u0800", true},
        Utf8Case{"StopsAtTheFirstZeroByte", std::string("ab\0cd", 5), u"ab", false},
        Utf8Case{"StrayContinuationByte", "abc\x80xyz", u"", false},
        Utf8Case{"ContinuationThatIsNotOne", "caf\xC3(", u"", false},
        Utf8Case{"SequenceCutByTheEnd", "ok\xE2\x82", u"", false},
        Utf8Case{"SequenceCutByAZeroByte", std::string("ok\xE2\x82\0", 5), u"", false},
        Utf8Case{"OverlongTwoBytes", "\xC0\xAF", u"", false},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", u"", false},
        Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"", false},
        Utf8Case{"EncodedHighSurrogate", "\xED\xA0\x80", u"", false},
        Utf8Case{"EncodedLowSurrogate", "\xED\xBF\xBF", u"", false},
        Utf8Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", u"", false},
        Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", u"", false}),
    testing::PrintToStringParamName());

TEST(Utf8Encoding, StopsAtTheFirstZeroUnit)
{
    // The encoder stops at the first zero unit, as the decoder stops at the first zero byte.
    EXPECT_EQ(Wide_Text::toUtf8(std::u16string(u"ab\0cd", 5)), "ab");
}

// The replacement character U+FFFD keeps the output valid UTF-8, so the result decodes again
// instead of being refused whole.
TEST(Utf8Encoding, LoneSurrogatesBecomeTheReplacementCharacterSoTheTextDecodesAgain)
{
    const std::u16string loneHigh = std::u16string(u"a") + char16_t(0xD83C) + u"b";
    const std::u16string loneLow = std::u16string(u"a") + char16_t(0xDFB5);
    const std::u16string highAtEnd = std::u16string(u"a") + char16_t(0xD83C);
    // The literal is split after \xBD because otherwise the b would be read as another hex digit
    // of that escape.
    EXPECT_EQ(Wide_Text::toUtf8(loneHigh), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Wide_Text::toUtf8(loneLow), "a\xEF\xBF\xBD");
    EXPECT_EQ(Wide_Text::toUtf8(highAtEnd), "a\xEF\xBF\xBD");
    EXPECT_EQ(Wide_Text::fromUtf8(Wide_Text::toUtf8(loneHigh)), u"a\uFFFDb");
}

// --- ANSI and four-character codes ------------------------------------------

TEST(AnsiText, IsLatin1OneByteToOneUnitAndRefusesWhatItCannotHold)
{
    // Each byte becomes the unit of the same value, and a zero byte ends the text. toAnsi gives an
    // empty string when any unit is above 0xFF, such as the euro sign, rather than dropping that
    // unit.
    EXPECT_EQ(Wide_Text::fromAnsi("\xE9t\xE9\xFF"), u"\u00E9t\u00E9\u00FF");
    EXPECT_EQ(Wide_Text::fromAnsi(std::string("ab\0c", 4)), u"ab");
    EXPECT_EQ(Wide_Text::toAnsi(u"\u00E9t\u00E9"), "\xE9t\xE9");
    EXPECT_EQ(Wide_Text::toAnsi(u"5 \u20AC"), "");
}

TEST(FourCharacterCode, GivesItsCharactersFirstByteFirstAndEndsAtAZero)
{
    // The most significant byte is the first character, so 0x666D7420 gives "fmt ". A zero byte
    // ends the text: 0x66006D74 gives "f", and a zero in the top byte gives "(empty)". 0xE9
    // becomes é, as in fromAnsi.
    EXPECT_EQ(Wide_Text::fromCode(0), u"(empty)");
    EXPECT_EQ(Wide_Text::fromCode(0x666D7420), u"fmt ");
    EXPECT_EQ(Wide_Text::fromCode(0x64617461), u"data");
    EXPECT_EQ(Wide_Text::fromCode(0x66006D74), u"f");
    EXPECT_EQ(Wide_Text::fromCode(0x00646174), u"(empty)");
    EXPECT_EQ(Wide_Text::fromCode(0xE9414243), u"\u00E9" u"ABC");
}

// --- Numbers to text ----------------------------------------------------------

TEST(NumberText, IntegersOfEveryWidthInDecimalAndHexadecimal)
{
    // Covers the extreme values of each width, including the int64 minimum, whose magnitude does
    // not fit in int64. Base 16 uses upper-case digits with no leading zeros, so 0x00ab gives
    // "AB".
    EXPECT_EQ(Wide_Text::fromNumber(std::int16_t{-32768}), u"-32768");
    EXPECT_EQ(Wide_Text::fromNumber(std::uint16_t{65535}), u"65535");
    EXPECT_EQ(Wide_Text::fromNumber(std::uint32_t{4294967295u}), u"4294967295");
    EXPECT_EQ(Wide_Text::fromNumber(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(Wide_Text::fromNumber(std::uint64_t{0}), u"0");
    EXPECT_EQ(Wide_Text::fromNumber(std::numeric_limits<std::uint64_t>::max(), 16), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Wide_Text::fromNumber(std::uint64_t{0x00ab}, 16), u"AB");
}

TEST(NumberText, FixedTwoDecimals)
{
    // Always two decimals: -2346 / 100.0 is not exact in binary, yet it still prints as -23.46.
    EXPECT_EQ(Wide_Text::fromFixed2(-23), u"-23.00");
    EXPECT_EQ(Wide_Text::fromFixed2(5.5), u"5.50");
    EXPECT_EQ(Wide_Text::fromFixed2(0), u"0.00");
    EXPECT_EQ(Wide_Text::fromFixed2(-2346 / 100.0), u"-23.46");
    EXPECT_EQ(Wide_Text::fromFixed2(327.67), u"327.67");
}

TEST(NumberText, HexadecimalOf128Bits)
{
    // Zero gives "0", not an empty string; otherwise there are as many digits as the value needs.
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0), u"0");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0xABC), u"ABC");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(~UInt128{0}), u"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(UInt128{1} << 127), u"80000000000000000000000000000000");
}

TEST(NumberText, HexadecimalOf128BitsWithLeadingZeros)
{
    // The second argument is a minimum width filled with zeros. A width under the digit count cuts
    // nothing (0xABC with 2 gives "ABC"), and a width of 40 still gives only 32 digits for the
    // all-ones value.
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0, 32), u"00000000000000000000000000000000");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0xFF, 32), u"000000000000000000000000000000FF");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0xABC, 5), u"00ABC");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(0xABC, 2), u"ABC");
    EXPECT_EQ(Wide_Text::fromUInt128Hex(~UInt128{0}, 40), u"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
}

// --- Times --------------------------------------------------------------------

TEST(TimeText, DurationsHaveAtLeastTwoHourDigits)
{
    // Hours are not wrapped at 24: 100 hours prints as "100". 86,399,999 ms is one millisecond
    // short of a day, so it gives 23:59:59.999.
    EXPECT_EQ(Wide_Text::fromMilliseconds(0), u"00:00:00.000");
    EXPECT_EQ(Wide_Text::fromMilliseconds(((1 * 60 + 2) * 60 + 3) * 1000 + 4), u"01:02:03.004");
    EXPECT_EQ(Wide_Text::fromMilliseconds(100ull * 3600 * 1000), u"100:00:00.000");
    EXPECT_EQ(Wide_Text::fromMilliseconds(86'399'999), u"23:59:59.999");
}

TEST(TimeText, UnixSecondsAsUtcDates)
{
    // 951,868,799 is the last second of the leap day 2000-02-29. 4,294,967,295 is the largest
    // 32-bit count, and 7,263,216,000 goes past it. 2200 is not a leap year, so its February ends
    // on the 28th.
    EXPECT_EQ(Wide_Text::fromUnixSeconds(0), u"UTC 1970-01-01 00:00:00");
    EXPECT_EQ(Wide_Text::fromUnixSeconds(951'868'799), u"UTC 2000-02-29 23:59:59");
    EXPECT_EQ(Wide_Text::fromUnixSeconds(4'294'967'295), u"UTC 2106-02-07 06:28:15");
    EXPECT_EQ(Wide_Text::fromUnixSeconds(7'263'216'000), u"UTC 2200-03-01 00:00:00");
}

TEST(TimeText, FileTimesStartIn1970)
{
    constexpr std::uint64_t epochMs = 11'644'473'600'000; // 1601-01-01 to 1970-01-01
    // Times before 1970 give an empty text; from 1970 on, three millisecond digits follow the
    // seconds.
    EXPECT_EQ(Wide_Text::fromFileTimeMs(0), u"");
    EXPECT_EQ(Wide_Text::fromFileTimeMs(epochMs - 1), u"");
    EXPECT_EQ(Wide_Text::fromFileTimeMs(epochMs), u"UTC 1970-01-01 00:00:00.000");
    EXPECT_EQ(Wide_Text::fromFileTimeMs(epochMs + 951'868'799'045), u"UTC 2000-02-29 23:59:59.045");
    // Past the 32-bit seconds of 2106 the date keeps counting instead of wrapping.
    EXPECT_EQ(Wide_Text::fromFileTimeMs(epochMs + 7'263'216'000'000), u"UTC 2200-03-01 00:00:00.000");
}

// --- Text to numbers ----------------------------------------------------------

struct UnsignedCase
{
    const char* name;
    std::u16string text;
    // The same text is read both as 16-bit and as 64-bit, to show where each one saturates.
    std::uint16_t as16;
    std::uint64_t as64;
};

std::ostream& operator<<(std::ostream& out, const UnsignedCase& testCase)
{
    return out << testCase.name;
}

class UnsignedReading : public testing::TestWithParam<UnsignedCase>
{
};

// Leading blanks and a '+' are skipped, and reading stops at the first character that belongs to
// no number. The fraction rounds the value half up. A '-' or a text with no digits gives 0, and
// values past the type's maximum give that maximum.
TEST_P(UnsignedReading, ReadsTheLeadingNumberRoundedHalfUp)
{
    const UnsignedCase& c = GetParam();
    EXPECT_EQ(Wide_Text::toUInt16(c.text), c.as16);
    EXPECT_EQ(Wide_Text::toUInt64(c.text), c.as64);
}

constexpr std::uint64_t maxU64 = std::numeric_limits<std::uint64_t>::max();

// "65535.5" rounds to 65536, which saturates as 16-bit but fits as 64-bit. "7.4999999999" stays
// below half, so it gives 7. Digits far past 64 bits saturate instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsignedReading,
    testing::Values(UnsignedCase{"Empty", u"", 0, 0},
                    UnsignedCase{"HalfRoundsUp", u"2.5", 3, 3},
                    UnsignedCase{"BelowHalfRoundsDown", u"2.4", 2, 2},
                    UnsignedCase{"Letters", u"abc", 0, 0},
                    UnsignedCase{"TrailingText", u"48000 Hz", 48000, 48000},
                    UnsignedCase{"LeadingBlanksAndPlus", u"  +42", 42, 42},
                    UnsignedCase{"Negative", u"-3", 0, 0},
                    UnsignedCase{"FractionOnly", u".5", 1, 1},
                    UnsignedCase{"LongFractionBelowHalf", u"7.4999999999", 7, 7},
                    UnsignedCase{"Largest16", u"65535", 65535, 65535},
                    UnsignedCase{"Beyond16Saturates", u"65536", 65535, 65536},
                    UnsignedCase{"RoundingPast16Saturates", u"65535.5", 65535, 65536},
                    UnsignedCase{"Largest64", u"18446744073709551615", 65535, maxU64},
                    UnsignedCase{"Beyond64Saturates", u"18446744073709551616", 65535, maxU64},
                    UnsignedCase{"RoundingPast64Saturates", u"18446744073709551615.9", 65535, maxU64},
                    UnsignedCase{"OverlongDigitsSaturate", u"99999999999999999999999999999", 65535, maxU64}),
    testing::PrintToStringParamName());

TEST(FloatReading, ReadsTheLeadingFiniteNumber)
{
    // An exponent is accepted and trailing text is ignored. "+-5", NaN, infinity and 1e50 (beyond
    // the float range) all give 0.0f.
    EXPECT_EQ(Wide_Text::toFloat(u"-23.46"), -23.46f);
    EXPECT_EQ(Wide_Text::toFloat(u"  +1.5e2 LUFS"), 150.0f);
    EXPECT_EQ(Wide_Text::toFloat(u".5"), 0.5f);
    EXPECT_EQ(Wide_Text::toFloat(u""), 0.0f);
    EXPECT_EQ(Wide_Text::toFloat(u"abc"), 0.0f);
    EXPECT_EQ(Wide_Text::toFloat(u"+-5"), 0.0f);
    EXPECT_EQ(Wide_Text::toFloat(u"nan"), 0.0f);
    EXPECT_EQ(Wide_Text::toFloat(u"-inf"), 0.0f);
    EXPECT_EQ(Wide_Text::toFloat(u"1e50"), 0.0f);
}

// Loudness fields are stored as hundredths: the text, read as a float, times
// 100, rounded to the nearest integer with a half upwards.
TEST(FloatReading, LoudnessTextsGiveTheirHundredths)
{
    // -18.47f * 100 need not be exactly -1847 in float, but rounding to the nearest integer
    // absorbs the error, as the -1846.9999 case under Rounding shows.
    EXPECT_EQ(roundHalfUp(Wide_Text::toFloat(u"-23.46") * 100.0f), -2346);
    EXPECT_EQ(roundHalfUp(Wide_Text::toFloat(u"-18.47") * 100.0f), -1847);
    EXPECT_EQ(roundHalfUp(Wide_Text::toFloat(u"5.5") * 100.0f), 550);
}

TEST_F(CommaLocale, NumbersKeepTheirFullStop)
{
    // The locale really reads a comma: the C library now stops at the full stop.
    ASSERT_EQ(std::strtod("-23.46", nullptr), -23.0);

    // Under the comma locale, reading still takes '.' as the decimal point, -23.456 still rounds
    // to -23.46, and integers get no group separators.
    EXPECT_EQ(Wide_Text::toFloat(u"-23.46"), -23.46f);
    EXPECT_EQ(Wide_Text::toUInt16(u"2.5"), 3);
    EXPECT_EQ(Wide_Text::fromFixed2(-23.456), u"-23.46");
    EXPECT_EQ(Wide_Text::fromNumber(1234567), u"1234567");
}

// --- 128-bit values -----------------------------------------------------------

TEST(Hex128Reading, TakesExactly32Digits)
{
    // Exactly 32 hexadecimal digits, in either case, are read; 31 digits, 33 digits or a non-hex
    // character all give 0.
    const UInt128 expected = (UInt128{0x0123456789ABCDEF} << 64) | 0xFEDCBA9876543210;
    EXPECT_TRUE(Wide_Text::toHex128(u"0123456789abcdefFEDCBA9876543210") == expected);
    EXPECT_TRUE(Wide_Text::toHex128(u"0123456789abcdefFEDCBA987654321") == 0);
    EXPECT_TRUE(Wide_Text::toHex128(u"0123456789abcdefFEDCBA98765432100") == 0);
    EXPECT_TRUE(Wide_Text::toHex128(u"0123456789abcdefFEDCBA987654321G") == 0);
}

TEST(Uuid128Reading, TakesDashesAtTheirFourPlacesOnly)
{
    // Dashes are accepted only after digits 8, 12, 16 and 20, which is the 8-4-4-4-12 grouping. A
    // misplaced dash, a missing digit, a non-hex character or another separator gives 0.
    const UInt128 expected = (UInt128{0x123E4567E89B12D3} << 64) | 0xA456426614174000;
    EXPECT_TRUE(Wide_Text::toUuid128(u"123e4567-e89b-12d3-a456-426614174000") == expected);
    EXPECT_TRUE(Wide_Text::toUuid128(u"123e4567e-89b-12d3-a456-426614174000") == 0); // '-' at 9
    EXPECT_TRUE(Wide_Text::toUuid128(u"123e4567-e89b-12d3-a456-42661417400") == 0);
    EXPECT_TRUE(Wide_Text::toUuid128(u"123e4567-e89b-12d3-a456-42661417400x") == 0);
    EXPECT_TRUE(Wide_Text::toUuid128(u"123e4567-e89b-12d3-a456_426614174000") == 0);
}

// --- Text operations ----------------------------------------------------------

TEST(TextOperations, CaseChangesOnlyTouchAsciiLetters)
{
    // Only ASCII letters change; é, ß and É pass through unchanged.
    EXPECT_EQ(Wide_Text::toUpper(u"iart \u00E9\u00DF-z"), u"IART \u00E9\u00DF-Z");
    EXPECT_EQ(Wide_Text::toLower(u"IART \u00C9-Z"), u"iart \u00C9-z");
}

TEST(TextOperations, FindGivesTheFirstIndexOrMinusOne)
{
    // Returns the index of the first match, or -1 when there is none.
    EXPECT_EQ(Wide_Text::find(u"a-b-c", u'-'), 1);
    EXPECT_EQ(Wide_Text::find(u"abc", u'-'), -1);
}

TEST(TextOperations, BetweenTakesTheTextAfterTheOpeningMark)
{
    const std::u16string text = u"<a>one</a><b>two</b>";
    // The opening mark is looked for from start, and the result runs from just after it to the
    // next closing mark. With ">" and "<", the first '>' is at index 2 and the next '<' at 6,
    // which gives "one". A missing or empty closing mark takes the rest of the text; a missing
    // opening mark, or a start past the end, gives "".
    EXPECT_EQ(Wide_Text::between(text, 0, u"<b>", u"</b>"), u"two");
    EXPECT_EQ(Wide_Text::between(text, 0, u">", u"<"), u"one");
    EXPECT_EQ(Wide_Text::between(text, 1, u"<", u">"), u"/a"); // the first '<' lies before start
    EXPECT_EQ(Wide_Text::between(text, 0, u"<b>", u"</c>"), u"two</b>");
    EXPECT_EQ(Wide_Text::between(text, 0, u"<b>", u""), u"two</b>");
    EXPECT_EQ(Wide_Text::between(text, 0, u"<c>", u"</c>"), u"");
    EXPECT_EQ(Wide_Text::between(text, 99, u"<a>", u""), u"");
}

TEST(Rounding, HalfGoesUpwardsAndEverythingElseToTheNearest)
{
    // Exact halves round towards plus infinity, so -2.5 gives -2. NaN gives 0, and values beyond
    // int64 saturate at its limits.
    EXPECT_EQ(roundHalfUp(2.5), 3);
    EXPECT_EQ(roundHalfUp(2.4999), 2);
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    EXPECT_EQ(roundHalfUp(-2.5001), -3);
    EXPECT_EQ(roundHalfUp(-1846.9999), -1847);
    EXPECT_EQ(roundHalfUp(std::nan("")), 0);
    EXPECT_EQ(roundHalfUp(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(roundHalfUp(-1e300), std::numeric_limits<std::int64_t>::min());
}
} // namespace
