// The conversion of the eight normalised parameters into the correction settings.
#include "CorrectionSettings.h"
#include "NamedCase.h"
#include "ProductParameters.h"
#include "TestDSPObject.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Used to show that a NaN normalised value converts as if it were 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase : mivotest::NamedCase
{
    ProductParameter parameter;
    double normalised;
    // Pointer to member picking which float of CorrectionSettings the row checks.
    float CorrectionSettings::*field;
    float expected;
};

class ConvertCorrectionSettings : public testing::TestWithParam<ConversionCase>
{
};

// Traces the ranges: target -32 + 20n, so 21/40 gives -21.5; SMax -36 + 30n with its top read as
// 0, so 59/60 gives -6.5; threshold -12 + 12n, so 20/24 gives -2; boost 24n in 0.1 steps with its
// top read as 100; reduction -24 + 24n with its bottom read as -100, so 0.25 gives -18.
TEST_P(ConvertCorrectionSettings, LandsOnTheExpectedValue)
{
    const ConversionCase& c = GetParam();
    TestDSPObject dsp;
    // Straight into the descriptor: SetParameter would drop a NaN before it got there.
    dsp.GetDescriptor(parameterId(c.parameter))->normalisedValue = c.normalised;
    // The float comparison allows a few ulps, so a half-step result must land on the step itself,
    // not merely near it.
    EXPECT_FLOAT_EQ(convertCorrectionSettings(dsp).*c.field, c.expected);
}

// One step below or above a whole step, a half-step conversion still lands on it; boost and
// reduction truncate, so a float just below a step falls to the step beneath.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertCorrectionSettings,
    testing::Values(
        ConversionCase{{"TargetBottom"}, ParamTarget, 0.0, &CorrectionSettings::targetLufs, -32.0f},
        ConversionCase{{"TargetTop"}, ParamTarget, 1.0, &CorrectionSettings::targetLufs, -12.0f},
        ConversionCase{{"TargetJustBelowAStep"}, ParamTarget, 21.0 / 40 - 1e-6, &CorrectionSettings::targetLufs, -21.5f},
        ConversionCase{{"TargetJustAboveAStep"}, ParamTarget, 21.0 / 40 + 1e-6, &CorrectionSettings::targetLufs, -21.5f},
        ConversionCase{{"TargetAboveOneIsClamped"}, ParamTarget, 2.0, &CorrectionSettings::targetLufs, -12.0f},
        ConversionCase{{"TargetNaNCountsAsZero"}, ParamTarget, kNaN, &CorrectionSettings::targetLufs, -32.0f},
        ConversionCase{{"SMaxTopMeansNoCeiling"}, ParamSMax, 1.0, &CorrectionSettings::shortTermMaxLufs, 0.0f},
        ConversionCase{{"SMaxAboveOneIsTheTop"}, ParamSMax, 1.5, &CorrectionSettings::shortTermMaxLufs, 0.0f},
        ConversionCase{{"SMaxBottom"}, ParamSMax, 0.0, &CorrectionSettings::shortTermMaxLufs, -36.0f},
        ConversionCase{{"SMaxOneStepBelowTop"}, ParamSMax, 59.0 / 60, &CorrectionSettings::shortTermMaxLufs, -6.5f},
        ConversionCase{{"SMaxJustBelowAStep"}, ParamSMax, 30.0 / 60 - 1e-6, &CorrectionSettings::shortTermMaxLufs, -21.0f},
        ConversionCase{{"ThresholdBottom"}, ParamTruePeakThreshold, 0.0, &CorrectionSettings::truePeakThresholdDbtp, -12.0f},
        ConversionCase{{"ThresholdTop"}, ParamTruePeakThreshold, 1.0, &CorrectionSettings::truePeakThresholdDbtp, 0.0f},
        ConversionCase{{"ThresholdJustBelowAStep"}, ParamTruePeakThreshold, 20.0 / 24 - 1e-6,
                       &CorrectionSettings::truePeakThresholdDbtp, -2.0f},
        ConversionCase{{"ThresholdBelowZeroIsClamped"}, ParamTruePeakThreshold, -1.0,
                       &CorrectionSettings::truePeakThresholdDbtp, -12.0f},
        ConversionCase{{"MaxBoostTopDisregards"}, ParamMaxBoost, 1.0, &CorrectionSettings::maxBoostDb, 100.0f},
        ConversionCase{{"MaxBoostAboveOneDisregards"}, ParamMaxBoost, 1.5, &CorrectionSettings::maxBoostDb, 100.0f},
        ConversionCase{{"MaxBoostOneStepBelowTop"}, ParamMaxBoost, 239.0 / 240, &CorrectionSettings::maxBoostDb, 23.9f},
        ConversionCase{{"MaxBoostTruncatesAFloatBelowItsStep"}, ParamMaxBoost, static_cast<double>(63.0f / 240.0f),
                       &CorrectionSettings::maxBoostDb, 6.2f},
        ConversionCase{{"MaxBoostBottom"}, ParamMaxBoost, 0.0, &CorrectionSettings::maxBoostDb, 0.0f},
        ConversionCase{{"MaxBoostNaNCountsAsZero"}, ParamMaxBoost, kNaN, &CorrectionSettings::maxBoostDb, 0.0f},
        ConversionCase{{"MaxReductionBottomDisregards"}, ParamMaxReduction, 0.0, &CorrectionSettings::maxReductionDb, -100.0f},
        ConversionCase{{"MaxReductionBelowZeroDisregards"}, ParamMaxReduction, -0.5, &CorrectionSettings::maxReductionDb,
                       -100.0f},
        ConversionCase{{"MaxReductionTop"}, ParamMaxReduction, 1.0, &CorrectionSettings::maxReductionDb, 0.0f},
        ConversionCase{{"MaxReductionQuarter"}, ParamMaxReduction, 0.25, &CorrectionSettings::maxReductionDb, -18.0f},
        ConversionCase{{"MaxReductionTruncatesAFloatBelowItsStep"}, ParamMaxReduction,
                       static_cast<double>(63.0f / 240.0f), &CorrectionSettings::maxReductionDb, 6.2f - 24.0f}),
    mivotest::CaseName());

struct ListCase : mivotest::NamedCase
{
    ProductParameter parameter;
    double plainPosition;
    // Pointer to member picking which int field of CorrectionSettings the row checks.
    std::int32_t CorrectionSettings::*field;
    std::int32_t expected;
};

class ConvertCorrectionLists : public testing::TestWithParam<ListCase>
{
};

TEST_P(ConvertCorrectionLists, TakeThePlainPosition)
{
    const ListCase& c = GetParam();
    TestDSPObject dsp;
    ParamDescriptor& descriptor = *dsp.GetDescriptor(parameterId(c.parameter));
    // The row gives a plain list position, turned into a normalised value by the descriptor's own
    // conversion, so the rows need no normalised numbers.
    descriptor.SetNormalisedValue(descriptor.PlainToNormalised(c.plainPosition));
    EXPECT_EQ(convertCorrectionSettings(dsp).*c.field, c.expected);
}

// List positions come through unchanged: profile 0 or 1 becomes ac3Protect 0 or 1, and channel
// order 0, 1 or 2 stays 0, 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertCorrectionLists,
    testing::Values(ListCase{{"LinearPcm"}, ParamTruePeakProfile, 0.0, &CorrectionSettings::ac3Protect, 0},
                    ListCase{{"Ac3Protect"}, ParamTruePeakProfile, 1.0, &CorrectionSettings::ac3Protect, 1},
                    ListCase{{"Film"}, ParamSurroundChannelOrder, 0.0, &CorrectionSettings::channelOrder, 0},
                    ListCase{{"SmpteItu"}, ParamSurroundChannelOrder, 1.0, &CorrectionSettings::channelOrder, 1},
                    ListCase{{"Dts"}, ParamSurroundChannelOrder, 2.0, &CorrectionSettings::channelOrder, 2}),
    mivotest::CaseName());

TEST(ConvertCorrectionSettingsOfDefault, GivesTheThirteenDefaultWords)
{
    TestDSPObject dsp; // "Default" applied
    // Packs the converted settings into the thirteen-word struct whose fields are checked below.
    const LoudnessProcSettings words = makeLoudnessProcSettings(convertCorrectionSettings(dsp));
    EXPECT_EQ(words.targetLoudnessLufs, -24.0f);
    // The fixed words are checked here only for Default.
    EXPECT_EQ(words.fixedWord1, -5.0f);
    EXPECT_EQ(words.truePeakThresholdDbtp, -2.0f);
    EXPECT_EQ(words.limiterProfile, 0);
    EXPECT_EQ(words.fixedWord4, 4);
    EXPECT_EQ(words.fixedWord5, 2);
    EXPECT_EQ(words.fixedWord6, -3.0f);
    EXPECT_EQ(words.unusedWord7, 0);
    EXPECT_EQ(words.fixedWord8, 18.0f);
    EXPECT_EQ(words.shortTermMaxLufs, 0.0f); // SMax sits at its top, -6 LUFS
    // Default's settings give 12 dB of boost and -18 dB of reduction.
    EXPECT_FLOAT_EQ(words.maxBoostDb, 12.0f);
    EXPECT_FLOAT_EQ(words.maxReductionDb, -18.0f);
    // The copy field matches shortTermMaxLufs, both 0 for Default.
    EXPECT_EQ(words.shortTermMaxCopyLufs, 0.0f);
}
} // namespace
