/*
 * Tests how ParamDescriptor maps between normalised and plain values under each curve, and how it
 * keeps the two values together. It also covers how a change marks the owner, how value texts are
 * built, and how NaN, infinities and huge numbers are handled. makeSubject builds each descriptor:
 * three come from the product's parameter table, and the rest are built directly, one per curve,
 * plus an empty range and an unknown curve number. The mapping and text cases are parameterised
 * tables. NonFiniteValues binds descriptors to a TestDSPObject to check that bad input changes
 * neither a value nor the change flag.
 */
#include "ParamDescriptor.h"
#include "ParameterTable.h"
#include "ProductParameters.h"
#include "TestDSPObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace
{
// kNaN also serves in TextCase as "leave the default value".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Descriptors the cases pick by name: the product's own and one for each framework curve.
enum class Subject
{
    Target,
    Profile,
    ChannelOrder,
    Semitones,  // CurveInteger -5..5
    Bypass,     // CurveTwoState 0..1, "Off"/"On"
    Frequency,  // CurveLogarithmic 20..20000 Hz
    Gain,       // CurveMinusInf -60..0 dB
    Hold,       // CurveOffAtMinimum 0..10 ms
    Limit,      // CurveOffAtMaximum 0..10 dB
    Curvature,  // CurveSquare 0..100 %
    Fixed,      // CurveLinear with an empty range, 3..3
    OddCurve,   // curve number 42, 0..10
};

ParamDescriptor makeSubject(Subject subject)
{
    switch (subject)
    {
    case Subject::Target:
    case Subject::Profile:
    case Subject::ChannelOrder:
    {
        ParameterTable table;
        buildParameterTable(table, 0);
        const ProductParameter parameter = subject == Subject::Target    ? ParamTarget
                                           : subject == Subject::Profile ? ParamTruePeakProfile
                                                                         : ParamSurroundChannelOrder;
        // at() throws if the table lacks the id, so a missing parameter fails loudly instead of
        // yielding a default descriptor.
        return table.parameters.at(parameterId(parameter));
    }
    case Subject::Semitones:
        return ParamDescriptor("Shift", "st", -5, 5, 1, 0, CurveInteger, 0, 0, 1);
    case Subject::Bypass:
        return ParamDescriptor("Bypass", std::vector<std::string>{"Off", "On"}, 0, 1, 1, 0, CurveTwoState, 0, 0, 1);
    case Subject::Frequency:
        return ParamDescriptor("Frequency", "Hz", 20, 20000, 1, 1000, CurveLogarithmic, 0, 0, 1);
    case Subject::Gain:
        return ParamDescriptor("Gain", "dB", -60, 0, 0.5, -6, CurveMinusInf, 0, 0, 1);
    case Subject::Hold:
        return ParamDescriptor("Hold", "ms", 0, 10, 1, 5, CurveOffAtMinimum, 0, 0, 1);
    case Subject::Limit:
        return ParamDescriptor("Limit", "dB", 0, 10, 1, 5, CurveOffAtMaximum, 0, 0, 1);
    case Subject::Curvature:
        return ParamDescriptor("Curvature", "%", 0, 100, 1, 25, CurveSquare, 0, 0, 1);
    case Subject::Fixed:
        return ParamDescriptor("Fixed", "dB", 3, 3, 1, 3, CurveLinear, 0, 0, 1);
    case Subject::OddCurve:
        return ParamDescriptor("Odd", "u", 0, 10, 1, 5, static_cast<ParamCurve>(42), 0, 0, 1);
    }
    // This is reached only for an enum value outside the listed cases.
    throw std::logic_error("unknown subject");
}

// ---- Normalised to plain ----

struct ToPlainCase
{
    const char* name;
    Subject subject;
    double normalised;
    double plain;
    double tolerance; // 0: bit for bit
};

std::ostream& operator<<(std::ostream& out, const ToPlainCase& c)
{
    return out << c.name;
}

class NormalisedToPlain : public testing::TestWithParam<ToPlainCase>
{
};

TEST_P(NormalisedToPlain, MapsUnderTheCurve)
{
    const ToPlainCase& c = GetParam();
    const ParamDescriptor d = makeSubject(c.subject);
    const double plain = d.NormalisedToPlain(c.normalised);
    // A tolerance of 0 selects an exact comparison, for results that must be bit for bit.
    if (c.tolerance == 0.0)
    {
        EXPECT_EQ(plain, c.plain);
    }
    else
    {
        EXPECT_NEAR(plain, c.plain, c.tolerance);
    }
    // The static mapping must give exactly the member's result for the same curve and range.
    EXPECT_EQ(ParamDescriptor::MapNormalisedToPlain(c.normalised, d.curve, d.minimum, d.maximum), plain);
}

// From the cases, Target spans -32 to -12 LUFS: 0.4 gives -32 + 0.4 × 20 = -24, and 1.5 gives -2
// with no clamping. ChannelOrder spans 0 to 2, so 0.5 gives position 1. The square curve gives
// 0.5² × 100 = 25.
INSTANTIATE_TEST_SUITE_P(
    Curves, NormalisedToPlain,
    testing::Values(
        ToPlainCase{"TargetIsLinear", Subject::Target, 0.4, -24, 0},
        ToPlainCase{"AboveOneGoesBeyondMaximum", Subject::Target, 1.5, -2, 0},
        ToPlainCase{"ListIsLinearOverPositions", Subject::ChannelOrder, 0.5, 1, 0},
        // -5 + 0.25 x 10 = -2.5 and -5 + 0.75 x 10 = 2.5: half away from zero.
        ToPlainCase{"IntegerRoundsMinusTwoAndAHalfToMinusThree", Subject::Semitones, 0.25, -3, 0},
        ToPlainCase{"IntegerRoundsTwoAndAHalfToThree", Subject::Semitones, 0.75, 3, 0},
        ToPlainCase{"IntegerRoundsBelowHalfTowardZero", Subject::Semitones, 0.72, 2, 0},
        // exp(ln 20 + ln 1000) is 19999.99999999998 in doubles.
        ToPlainCase{"LogarithmicAtOneIsMaximumExactly", Subject::Frequency, 1.0, 20000, 0},
        ToPlainCase{"LogarithmicMidwayIsTheGeometricMean", Subject::Frequency, 0.5, 632.45553203367586, 1e-9},
        ToPlainCase{"SquareIsQuadratic", Subject::Curvature, 0.5, 25, 0},
        ToPlainCase{"OddCurveIsLinear", Subject::OddCurve, 0.3, 3, 0}),
    testing::PrintToStringParamName());

// ---- Plain to normalised ----

struct ToNormalisedCase
{
    const char* name;
    Subject subject;
    double plain;
    double normalised;
};

std::ostream& operator<<(std::ostream& out, const ToNormalisedCase& c)
{
    return out << c.name;
}

class PlainToNormalised : public testing::TestWithParam<ToNormalisedCase>
{
};

TEST_P(PlainToNormalised, MapsUnderTheCurve)
{
    const ToNormalisedCase& c = GetParam();
    // All normalised results are compared within 1e-12, since square roots and logarithms seldom
    // come out exact.
    EXPECT_NEAR(makeSubject(c.subject).PlainToNormalised(c.plain), c.normalised, 1e-12);
}

// Logarithmic: log(2000/20) / log(20000/20) = 2/3. Square takes the root without clamping, so 400
// gives √4 = 2. An empty range always gives 0, whatever the plain value.
INSTANTIATE_TEST_SUITE_P(
    Curves, PlainToNormalised,
    testing::Values(
        ToNormalisedCase{"BelowTheRangeGivesZero", Subject::Target, -40, 0},
        ToNormalisedCase{"AboveTheRangeGivesOne", Subject::Target, 0, 1},
        ToNormalisedCase{"EmptyRangeGivesZeroAtTheValue", Subject::Fixed, 3, 0},
        ToNormalisedCase{"EmptyRangeGivesZeroAbove", Subject::Fixed, 10, 0},
        ToNormalisedCase{"EmptyRangeGivesZeroBelow", Subject::Fixed, -10, 0},
        // 2.4 rounds to 2, whose normalised form is 0.7.
        ToNormalisedCase{"IntegerLandsOnAWholeValue", Subject::Semitones, 2.4, 0.7},
        ToNormalisedCase{"IntegerHalfLandsAwayFromZero", Subject::Semitones, -2.5, 0.2},
        ToNormalisedCase{"LogarithmicInside", Subject::Frequency, 2000, 2.0 / 3.0},
        ToNormalisedCase{"LogarithmicClampsBelow", Subject::Frequency, 10, 0},
        ToNormalisedCase{"LogarithmicClampsAbove", Subject::Frequency, 40000, 1},
        ToNormalisedCase{"SquareIsTheRoot", Subject::Curvature, 25, 0.5},
        ToNormalisedCase{"SquareIsNotClamped", Subject::Curvature, 400, 2}),
    testing::PrintToStringParamName());

// ---- Setting and reading values ----

TEST(ParamDescriptor, SetNormalisedValueKeepsBothFormsTogetherWithoutClamping)
{
    ParamDescriptor target = makeSubject(Subject::Target);
    // -32 + 1.25 × 20 = -7: the value is stored beyond the maximum rather than clamped.
    EXPECT_EQ(target.SetNormalisedValue(1.25), -7);
    EXPECT_EQ(target.normalisedValue, 1.25);
    EXPECT_EQ(target.plainValue, -7);
}

TEST(ParamDescriptor, MinusInfinityCurveAtItsMinimumHoldsNormalisedZero)
{
    ParamDescriptor gain = makeSubject(Subject::Gain);
    // -60 + 1e-17 x 60 rounds to -60 exactly: the plain value is the minimum, so the normalised
    // value must read 0 as well.
    EXPECT_EQ(gain.SetNormalisedValue(1e-17), -60);
    EXPECT_EQ(gain.normalisedValue, 0.0);
    gain.SetNormalisedValue(0.5);
    // Away from the minimum, the normalised value is kept exactly as set.
    EXPECT_EQ(gain.normalisedValue, 0.5);
}

TEST(ParamDescriptor, ChangesMarkTheOwnerOnly)
{
    TestDSPObject owner;
    // BindToOwner returns a descriptor bound to the owner, which a later change then marks.
    ParamDescriptor bound = ParamDescriptor::BindToOwner(makeSubject(Subject::Target), &owner);
    EXPECT_EQ(bound.owner, &owner);
    bound.SetNormalisedValue(0.5);
    EXPECT_TRUE(owner.HasChanged());

    // A table descriptor has no owner to mark.
    ParamDescriptor unbound = makeSubject(Subject::Target);
    // With no owner, -32 + 0.5 × 20 = -22 still comes back; there is simply nothing to mark.
    EXPECT_EQ(unbound.SetNormalisedValue(0.5), -22);
}

TEST(ParamDescriptor, BindingAListRoundsItsPlainValue)
{
    ParamDescriptor list = makeSubject(Subject::ChannelOrder);
    list.plainValue = 1.6;
    // Binding rounds a list's position to the nearest whole value: 1.6 gives 2 and 0.4 gives 0. A
    // level such as -23.7 keeps its fraction.
    EXPECT_EQ(ParamDescriptor::BindToOwner(list, nullptr).plainValue, 2);
    list.plainValue = 0.4;
    EXPECT_EQ(ParamDescriptor::BindToOwner(list, nullptr).plainValue, 0);

    ParamDescriptor level = makeSubject(Subject::Target);
    level.plainValue = -23.7;
    EXPECT_EQ(ParamDescriptor::BindToOwner(level, nullptr).plainValue, -23.7);
}

TEST(ParamDescriptor, PlainValueOfAListIsAWholePosition)
{
    ParamDescriptor list = makeSubject(Subject::ChannelOrder);
    list.SetNormalisedValue(0.75); // position 1.5
    EXPECT_EQ(list.plainValue, 1.5);
    // plainValue keeps the raw 1.5, while GetPlainValue rounds it to position 2.
    EXPECT_EQ(list.GetPlainValue(), 2);
    list.SetNormalisedValue(0.2); // position 0.4
    EXPECT_EQ(list.GetPlainValue(), 0);

    ParamDescriptor level = makeSubject(Subject::Target);
    level.SetNormalisedValue(0.41);
    // -32 + 0.41 × 20 is compared within a few ulps, because 0.41 has no exact binary form.
    EXPECT_DOUBLE_EQ(level.GetPlainValue(), -23.8);
}

// ---- Value texts ----

struct TextCase
{
    const char* name;
    Subject subject;
    double currentNormalised; // set before asking; NaN leaves the default
    bool withName;
    bool withUnit;
    double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << c.name;
}

class ValueText : public testing::TestWithParam<TextCase>
{
};

TEST_P(ValueText, ReadsAsShown)
{
    const TextCase& c = GetParam();
    ParamDescriptor d = makeSubject(c.subject);
    // A NaN current value means the descriptor keeps its default.
    if (!std::isnan(c.currentNormalised))
    {
        d.SetNormalisedValue(c.currentNormalised);
    }
    EXPECT_EQ(d.GetValueText(c.withName, c.withUnit, c.value), c.text);
}

constexpr const char* kDts = "L R - Ls Rs - C LFE (DTS)";
constexpr const char* kSmpte = "L R - C - LFE - Ls Rs (SMPTE/ITU)";

// Target's default prints as -24.0. The unit is added only when withUnit is set, and the name only
// together with it. A two-state value of exactly 0.5 gets no label but keeps the blank. At the
// minimum, minus-infinity prints -Inf and drops the unit but keeps its blank. A list position is
// rounded, so 2.6 and 3.4 both give position 3, while 3.5 gives 4, which has no label.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueText,
    testing::Values(
        TextCase{"TargetWithNameAndUnit", Subject::Target, kNaN, true, true, -1, "Target: -24.0 LUFS"},
        TextCase{"TargetNumberAlone", Subject::Target, kNaN, false, false, -1, "-24.0"},
        TextCase{"TargetWithUnit", Subject::Target, kNaN, false, true, -1, "-24.0 LUFS"},
        TextCase{"NameWithoutUnitHasNoEffect", Subject::Target, kNaN, true, false, -1, "-24.0"},
        TextCase{"NumberHasOneDecimal", Subject::Target, 0.41, false, false, -1, "-23.8"},
        // The list's number text is empty, so two blanks stand between the colon and the label.
        TextCase{"ProfileWithNameAndUnit", Subject::Profile, kNaN, true, true, -1, "TP Limiter Profile:  Linear PCM"},
        TextCase{"ProfileLabelAlone", Subject::Profile, kNaN, false, false, -1, "Linear PCM"},
        TextCase{"ProfileNameWithoutUnitIsTheLabel", Subject::Profile, kNaN, true, false, -1, "Linear PCM"},
        TextCase{"ListAtTwoPointSixIsTheThirdLabel", Subject::ChannelOrder, kNaN, false, false, 2.6, kDts},
        TextCase{"ListOnePositionPastItsEndReadsTheLastLabel", Subject::ChannelOrder, kNaN, false, false, 3.4, kDts},
        TextCase{"ListFurtherPastItsEndHasNoLabel", Subject::ChannelOrder, kNaN, false, false, 3.5, ""},
        TextCase{"NegativeValueReadsTheCurrentOne", Subject::ChannelOrder, kNaN, false, false, -0.3, kSmpte},
        TextCase{"NaNValueReadsTheCurrentOne", Subject::ChannelOrder, kNaN, false, false, kNaN, kSmpte},
        TextCase{"IntegerRoundsHalfAwayFromZero", Subject::Semitones, kNaN, false, true, 2.5, "3 st"},
        TextCase{"IntegerCurrentValue", Subject::Semitones, 0.25, true, true, -1, "Shift: -3 st"},
        TextCase{"TwoStateBelowTheMiddle", Subject::Bypass, kNaN, false, true, 0.2, "0.2 Off"},
        TextCase{"TwoStateAboveTheMiddle", Subject::Bypass, kNaN, false, true, 0.8, "0.8 On"},
        TextCase{"TwoStateAtTheMiddleHasNoLabel", Subject::Bypass, kNaN, false, true, 0.5, "0.5 "},
        TextCase{"MinusInfAtTheMinimum", Subject::Gain, 0.0, false, false, -1, "-Inf"},
        TextCase{"MinusInfAtTheMinimumHasNoUnit", Subject::Gain, 0.0, true, true, -1, "Gain: -Inf "},
        TextCase{"MinusInfAboveTheMinimum", Subject::Gain, 0.9, false, true, -1, "-6.0 dB"},
        TextCase{"OffAtTheMinimum", Subject::Hold, kNaN, false, true, 0, "Off "},
        TextCase{"OnAboveTheMinimum", Subject::Hold, kNaN, false, true, 5, "5.0 ms"},
        TextCase{"OffAtTheMaximum", Subject::Limit, kNaN, false, false, 10, "Off"},
        TextCase{"OnBelowTheMaximum", Subject::Limit, kNaN, false, true, 9.5, "9.5 dB"},
        TextCase{"LogarithmicNumber", Subject::Frequency, kNaN, false, true, 1000, "1000.0 Hz"},
        TextCase{"SquareNumber", Subject::Curvature, kNaN, false, true, -1, "25.0 %"},
        TextCase{"OddCurveHasNoLabel", Subject::OddCurve, kNaN, false, true, 1, "1.0 "}),
    testing::PrintToStringParamName());

// ---- Values from outside: NaN, infinities, huge numbers ----
// Run under UBSan with float-to-integer checks: none of these may reach an undefined conversion.

class NonFiniteValues : public testing::Test
{
protected:
    // These are the bounds at which a list or integer position saturates, converted to double for
    // comparison.
    static constexpr double kLongMax = static_cast<double>(std::numeric_limits<long>::max());
    static constexpr double kLongMin = static_cast<double>(std::numeric_limits<long>::min());
    TestDSPObject dsp;
};

TEST_F(NonFiniteValues, NaNLeavesEveryDescriptorAsItWas)
{
    // Each descriptor is bound to dsp, so any change would set the flag that the check after the
    // loop reads.
    for (const Subject subject : {Subject::Target, Subject::ChannelOrder, Subject::Semitones, Subject::Gain})
    {
        ParamDescriptor d = ParamDescriptor::BindToOwner(makeSubject(subject), &dsp);
        const double plain = d.plainValue;
        const double normalised = d.normalisedValue;
        EXPECT_EQ(d.SetNormalisedValue(kNaN), plain);
        EXPECT_EQ(d.plainValue, plain);
        EXPECT_EQ(d.normalisedValue, normalised);
    }
    EXPECT_FALSE(dsp.HasChanged());
}

TEST_F(NonFiniteValues, NaNThroughSetParameterChangesNothing)
{
    const int target = parameterId(ParamTarget);
    dsp.SetParameter(target, kNaN);
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), kNaN);
    // Target keeps its default, -24 at 0.4.
    EXPECT_EQ(dsp.GetDescriptor(target)->plainValue, -24);
    EXPECT_EQ(dsp.GetDescriptor(target)->normalisedValue, 0.4);
    EXPECT_EQ(dsp.GetDescriptor(parameterId(ParamSurroundChannelOrder))->GetPlainValue(), 1);
    EXPECT_FALSE(dsp.HasChanged());
}

TEST_F(NonFiniteValues, ListPositionsSaturate)
{
    ParamDescriptor* order = dsp.GetDescriptor(parameterId(ParamSurroundChannelOrder));
    // An infinite value saturates the list position at the top bound, where no label exists, so
    // the text is empty.
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), kInf);
    EXPECT_EQ(order->GetPlainValue(), kLongMax);
    EXPECT_EQ(order->GetValueText(false, false, -1), "");
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), 1e30);
    EXPECT_EQ(order->GetPlainValue(), kLongMax);
    EXPECT_EQ(order->GetValueText(false, false, 1e30), "");
    // Far below the range the position saturates low and the label clamps to the first one.
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), -kInf);
    EXPECT_EQ(order->GetPlainValue(), kLongMin);
    EXPECT_EQ(order->GetValueText(false, false, -1), "L C R - Ls Rs - LFE (Film)");
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), -1e30);
    EXPECT_EQ(order->GetPlainValue(), kLongMin);
}

TEST_F(NonFiniteValues, IntegerRoundingSaturatesAndNaNGivesTheMinimum)
{
    const ParamDescriptor semitones = makeSubject(Subject::Semitones);
    // A NaN mapped through the integer curve lands on the minimum, -5, while ±infinity and ±1e30
    // saturate at the long bounds.
    EXPECT_EQ(semitones.NormalisedToPlain(kNaN), -5);
    EXPECT_EQ(semitones.NormalisedToPlain(kInf), kLongMax);
    EXPECT_EQ(semitones.NormalisedToPlain(-kInf), kLongMin);
    EXPECT_EQ(semitones.NormalisedToPlain(1e30), kLongMax);
    EXPECT_EQ(semitones.NormalisedToPlain(-1e30), kLongMin);
    // The saturated integer is printed and then cut to its first sixteen characters.
    EXPECT_EQ(semitones.GetValueText(false, false, 1e30), "9223372036854775");
    EXPECT_EQ(semitones.GetValueText(false, false, kInf), "9223372036854775");
}

TEST_F(NonFiniteValues, HugeNumbersAreCutToSixteenCharacters)
{
    const int target = parameterId(ParamTarget);
    // 1e30 normalised gives -32 + 1e30 × 20 = 2e31, with no clamping.
    dsp.SetParameter(target, 1e30);
    // -32 + 2e31 in "%.1f" is 19999999999999999271792589930496.0.
    EXPECT_EQ(dsp.GetDescriptor(target)->GetValueText(true, true, -1), "Target: 1999999999999999 LUFS");
    dsp.SetParameter(target, kInf);
    // "%.1f" prints infinity as "inf", and the unit is still added.
    EXPECT_EQ(dsp.GetDescriptor(target)->GetValueText(false, true, -1), "inf LUFS");
    dsp.SetParameter(target, -kInf);
    EXPECT_EQ(dsp.GetDescriptor(target)->GetValueText(false, true, -1), "-inf LUFS");
}

TEST_F(NonFiniteValues, EveryCurveSurvivesEveryValue)
{
    // 12 subjects times 7 values give 84 descriptors, each asked for a text at all 7 values.
    const Subject subjects[] = {Subject::Target,    Subject::Profile, Subject::ChannelOrder, Subject::Semitones,
                                Subject::Bypass,    Subject::Frequency, Subject::Gain,      Subject::Hold,
                                Subject::Limit,     Subject::Curvature, Subject::Fixed,     Subject::OddCurve};
    const double values[] = {kNaN, kInf, -kInf, 1e30, -1e30, std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max()};
    for (const Subject subject : subjects)
    {
        for (const double n : values)
        {
            ParamDescriptor d = makeSubject(subject);
            d.SetNormalisedValue(n);
            const double plain = d.GetPlainValue();
            // The result is discarded; the point is only that no conversion along the way is
            // undefined.
            d.PlainToNormalised(plain);
            for (const double shown : values)
            {
                const std::string text = d.GetValueText(true, true, shown);
                // The size bound allows the name, ": ", at most 16 number characters, a blank and
                // up to 64 more for a label or unit.
                EXPECT_LE(text.size(), d.name.size() + 2 + 16 + 1 + 64) << text;
            }
        }
    }
}
} // namespace
