// The time reference as a time of day, both ways.

#include "NamedTestCase.h"
#include "TimeReferenceText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
struct TimeFormCase
{
    const char* name;
    std::u16string text;
    bool endsWithTime;
};

class TimeForm : public testing::TestWithParam<TimeFormCase>
{
};

// The cases show the rule: minutes and seconds are two digits below 60, milliseconds are three
// digits, and the separators may be colon, hyphen, underscore or blank but not slash. Only the
// last twelve characters are examined, so anything before them passes, whether it is extra hours
// or letters.
TEST_P(TimeForm, RecognisesTheLastTwelveCharacters)
{
    EXPECT_EQ(TimeReferenceText::endsWithTime(GetParam().text), GetParam().endsWithTime);
}

// "SampleCount" is twelve digits with no separators, so a bare sample count is never taken for a
// time. "ElevenCharacters" fails because it has no twelfth character to examine.
INSTANTIATE_TEST_SUITE_P(
    TimeReferenceText, TimeForm,
    testing::Values(TimeFormCase{"Colons", u"01:00:00.000", true},
                    TimeFormCase{"EverySeparator", u"23-59_59 999", true},
                    TimeFormCase{"ManyHours", u"100:00:00.000", true}, // the hours are whatever comes first
                    TimeFormCase{"AnythingBefore", u"ab01:00:00.000", true},
                    TimeFormCase{"ElevenCharacters", u"1:00:00.000", false},
                    TimeFormCase{"SixtyMinutes", u"00:60:00.000", false},
                    TimeFormCase{"SixtySeconds", u"00:00:60.000", false},
                    TimeFormCase{"SlashSeparator", u"00/00:00.000", false},
                    TimeFormCase{"TwoDigitMilliseconds", u"000:00:00.00", false},
                    TimeFormCase{"SampleCount", u"172800000000", false}),
    testing::PrintToStringParamName());

using Outcome = TimeReferenceText::Samples::Outcome;

// One conversion from time text to a sample count, with the outcome expected and, for translated
// outcomes only, the count.
struct ToSamplesCase
{
    const char* name;
    std::u16string text;
    std::uint32_t sampleRate;
    Outcome outcome;
    std::uint64_t samples;
};

class ToSamples : public testing::TestWithParam<ToSamplesCase>
{
};

TEST_P(ToSamples, CountsSamplesOrRefuses)
{
    const ToSamplesCase& testCase = GetParam();
    const TimeReferenceText::Samples samples = TimeReferenceText::toSamples(testCase.text, testCase.sampleRate);
    EXPECT_EQ(samples.outcome, testCase.outcome);
    // Refused outcomes carry 0 in the table, but the count is compared only when the text was
    // translated.
    if (testCase.outcome == Outcome::translated)
    {
        EXPECT_EQ(samples.count, testCase.samples);
    }
}

// The count is truncated, not rounded. For example, "12:34:56.789" is 45296.789 s, and at 44100 Hz
// that is 1997588394.9 samples, which gives 1997588394. Unlike recognition, the hours must be
// digits only: letters, a sign, a blank or an empty hours field ("TooShort") are refused. The
// limit is 2^63: 53375995583 hours at 48 kHz make 9223372036742400000 samples, and one hour more
// overflows it.
INSTANTIATE_TEST_SUITE_P(
    TimeReferenceText, ToSamples,
    testing::Values(
        ToSamplesCase{"OneHourAt48k", u"01:00:00.000", 48000, Outcome::translated, 172'800'000},
        // 0.009 in double precision lies just below 9/1000: 431.99999999999994 samples.
        ToSamplesCase{"NineMillisecondsAt48k", u"00:00:00.009", 48000, Outcome::translated, 431},
        ToSamplesCase{"EveryFieldAt44k1", u"12:34:56.789", 44100, Outcome::translated, 1'997'588'394},
        ToSamplesCase{"HundredHours", u"100:00:00.000", 96000, Outcome::translated, 34'560'000'000},
        ToSamplesCase{"OtherSeparators", u"01-02_03 004", 1000, Outcome::translated, 3'723'004},
        ToSamplesCase{"LettersInTheHours", u"ab01:00:00.000", 48000, Outcome::hoursNotDigits, 0},
        ToSamplesCase{"SignInTheHours", u"+1:00:00.000", 48000, Outcome::hoursNotDigits, 0},
        ToSamplesCase{"BlankInTheHours", u" 1:00:00.000", 48000, Outcome::hoursNotDigits, 0},
        ToSamplesCase{"TooShort", u"0:00:00.000", 48000, Outcome::hoursNotDigits, 0},
        // 2^63 samples at 48 kHz are 53375995583 hours and a bit.
        ToSamplesCase{"JustBelow2To63", u"53375995583:00:00.000", 48000, Outcome::translated,
                      9'223'372'036'742'400'000},
        ToSamplesCase{"Beyond2To63", u"53375995584:00:00.000", 48000, Outcome::outOfRange, 0},
        ToSamplesCase{"HoursBeyond64Bits", u"99999999999999999999999:00:00.000", 48000, Outcome::outOfRange, 0}),
    testing::PrintToStringParamName());

// One conversion from a sample count back to time text, with the text expected.
struct FromSamplesCase
{
    const char* name;
    std::uint64_t samples;
    std::uint32_t sampleRate;
    std::u16string text;
};

class FromSamples : public testing::TestWithParam<FromSamplesCase>
{
};

TEST_P(FromSamples, TruncatesToWholeMilliseconds)
{
    const FromSamplesCase& testCase = GetParam();
    EXPECT_EQ(TimeReferenceText::fromSamples(testCase.samples, testCase.sampleRate), testCase.text);
}

// Milliseconds are truncated: 431 samples at 48 kHz are 8.979 ms, which gives "008". Hours widen
// past two digits, as "100" shows. A count whose milliseconds do not fit in 64 bits gives an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    TimeReferenceText, FromSamples,
    testing::Values(FromSamplesCase{"Zero", 0, 48000, u"00:00:00.000"},
                    FromSamplesCase{"OneHourAt48k", 172'800'000, 48000, u"01:00:00.000"},
                    FromSamplesCase{"JustBelowNineMilliseconds", 431, 48000, u"00:00:00.008"},
                    FromSamplesCase{"HundredHours", 34'560'000'000, 96000, u"100:00:00.000"},
                    // 2^64 - 1 samples at 1 Hz are more milliseconds than 64 bits hold.
                    FromSamplesCase{"BeyondTheMillisecondRange", ~std::uint64_t{0}, 1, u""}),
    testing::PrintToStringParamName());
} // namespace
