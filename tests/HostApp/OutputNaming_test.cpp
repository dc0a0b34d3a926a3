// The names of corrected files and the loudness record they carry, in any process locale.
#include "OutputNaming.h"

#include "metadata/CommaLocale.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Summary = std::array<float, kSummaryValueCount>;

// A summary with integrated loudness, loudness range and the warning word as a bit pattern.
Summary summaryOf(float integrated, float range, std::uint32_t warningBits = 0)
{
    // Zero-initialised, so every slot a case does not set reads as 0.0f.
    Summary summary{};
    summary[0] = integrated;
    summary[1] = range;
    // The warning word goes into slot 17 as raw bits, so patterns such as the sign bit alone reach
    // the code unchanged.
    std::memcpy(&summary[17], &warningBits, sizeof(warningBits));
    return summary;
}

// Only the sign bit: -0.0f compares equal to zero, yet the WarningWordMinusZero case expects the
// warning prefix, so the warning is judged by the word's bits.
constexpr std::uint32_t kMinusZeroBits = 0x80000000u;
constexpr std::uint32_t kOneBits = 0x3f800000u;  // 1.0f
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct NameCase : mivotest::NamedCase
{
    std::string source;
    float integrated;
    float range;
    std::uint32_t warningBits;
    bool addDescriptors;
    bool addWarning;
    std::string expected;
};

// Values are written with one decimal: -23.04 gives "-23.0", 5.43 gives "5.4", -22.96 rounds to
// "-23.0", and 12.25, exact in binary, ties to "12.2" as printf does. The suffix goes before the
// extension of the bare file name, a NaN loudness drops the INT part and an infinite range the LRA
// part.
const NameCase kNameCases[] = {
    {{"Descriptors"}, "Mix.wav", -23.04f, 5.43f, 0, true, true, "Mix_INT-23.0_LRA5.4.wav"},
    {{"Warning"}, "Mix.wav", -23.04f, 5.43f, kOneBits, true, true, "_warning_Mix_INT-23.0_LRA5.4.wav"},
    {{"WarningWithoutDescriptors"}, "Mix.wav", -23.04f, 5.43f, kOneBits, false, true, "_warning_Mix.wav"},
    {{"WarningNotAdded"}, "Mix.wav", -23.04f, 5.43f, kOneBits, true, false, "Mix_INT-23.0_LRA5.4.wav"},
    {{"NeitherAdded"}, "Mix.wav", -23.04f, 5.43f, kOneBits, false, false, "Mix.wav"},
    {{"WarningWordMinusZero"}, "Mix.wav", -23.04f, 5.43f, kMinusZeroBits, true, true,
     "_warning_Mix_INT-23.0_LRA5.4.wav"},
    {{"GroupMember"}, "/music/Mix.L.wav", -23.04f, 5.43f, 0, true, true, "Mix.L_INT-23.0_LRA5.4.wav"},
    {{"SingleDigitLoudness"}, "Mix.wav", -5.0f, 5.43f, 0, true, true, "Mix_INT-5.0_LRA5.4.wav"},
    {{"RangeBelowOneTenth"}, "Mix.wav", -23.04f, 0.04f, 0, true, true, "Mix_INT-23.0_LRA0.0.wav"},
    {{"LoudnessRoundsUp"}, "Mix.aiff", -22.96f, 12.25f, 0, true, true, "Mix_INT-23.0_LRA12.2.aiff"},
    {{"NoExtension"}, "/in/Mix", -23.04f, 5.43f, 0, true, true, "Mix_INT-23.0_LRA5.4"},
    {{"LoudnessNotANumber"}, "Mix.wav", kNaN, 5.43f, 0, true, true, "Mix_LRA5.4.wav"},
    {{"RangeInfinite"}, "Mix.wav", -23.04f, kInfinity, 0, true, true, "Mix_INT-23.0.wav"},
};

std::string nameOf(const NameCase& c)
{
    const Summary summary = summaryOf(c.integrated, c.range, c.warningBits);
    return buildOutputName(c.source, summary.data(), c.addDescriptors, c.addWarning);
}

class OutputName : public testing::TestWithParam<NameCase> {};

TEST_P(OutputName, FollowsTheSourceAndTheMeasuredValues)
{
    EXPECT_EQ(nameOf(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputName, testing::ValuesIn(kNameCases), mivotest::CaseName());

// A German user's names are those of everybody else: no decimal comma.
class OutputNameInCommaLocale : public CommaLocale {};

// Every case must give the same name under the fixture's locale as the parameterised run gives.
TEST_F(OutputNameInCommaLocale, IsTheSameAsInTheCLocale)
{
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(nameOf(c), c.expected) << c.name;
}

// printf's "%2.1f" in the C locale is the reference for every finite value, rounding included.
TEST(OutputNameNumbers, MatchPrintfForRandomValues)
{
    ASSERT_NE(std::setlocale(LC_NUMERIC, nullptr), nullptr);
    // A fixed seed makes the 2000 trials the same on every run.
    std::mt19937 engine(1770);
    std::uniform_real_distribution<float> loudness(-70.0f, 5.0f);
    std::uniform_real_distribution<float> range(0.0f, 40.0f);
    for (int trial = 0; trial < 2000; ++trial)
    {
        // Values on the rounding edge of one decimal are where formatters part ways.
        const float integrated = trial % 2 == 0 ? loudness(engine) : std::round(loudness(engine) * 20.0f) / 20.0f;
        const float lra = range(engine);
        char expected[64];
        // The float is promoted to double for printf, and buildOutputName must round exactly as
        // this does.
        std::snprintf(expected, sizeof(expected), "Mix_INT%2.1f_LRA%2.1f.wav", integrated, lra);
        const Summary summary = summaryOf(integrated, lra);
        ASSERT_EQ(buildOutputName("Mix.wav", summary.data(), true, false), expected) << integrated << " " << lra;
    }
}

// Summary layout used here: 0 integrated, 1 range, 2 to 7 six true peaks, 14 maximum momentary and
// 15 maximum short-term loudness.
TEST(LoudnessRecord, CarriesTheFiveValuesWithTheLargestTruePeak)
{
    Summary summary = summaryOf(-23.04f, 5.43f);
    const float peaks[] = {-9.0f, -3.5f, -12.0f, -40.0f, -7.0f, -1.25f};  // the largest in the last channel
    std::copy(std::begin(peaks), std::end(peaks), summary.begin() + 2);
    summary[14] = -18.5f;
    summary[15] = -20.75f;
    // 98 and 99 sit next to the peaks and the loudness maxima; a read one slot off would show
    // them.
    summary[16] = 99.0f;  // neighbours that must not be read
    summary[13] = 98.0f;

    // The largest peak, -1.25, is in the last of six channels, so the search must cover all six.
    const Bwf_Loudness_Fields on = loudnessFieldsFromSummary(summary.data(), true);
    EXPECT_TRUE(on.update);
    EXPECT_EQ(on.integratedLoudness, -23.04f);
    EXPECT_EQ(on.loudnessRange, 5.43f);
    EXPECT_EQ(on.maxTruePeak, -1.25f);
    EXPECT_EQ(on.maxMomentaryLoudness, -18.5f);
    EXPECT_EQ(on.maxShortTermLoudness, -20.75f);

    // With false, update is off and every value is zero, whatever the summary holds.
    const Bwf_Loudness_Fields off = loudnessFieldsFromSummary(summary.data(), false);
    EXPECT_FALSE(off.update);
    EXPECT_EQ(off.integratedLoudness, 0.0f);
    EXPECT_EQ(off.loudnessRange, 0.0f);
    EXPECT_EQ(off.maxTruePeak, 0.0f);
    EXPECT_EQ(off.maxMomentaryLoudness, 0.0f);
    EXPECT_EQ(off.maxShortTermLoudness, 0.0f);
}

} // namespace
