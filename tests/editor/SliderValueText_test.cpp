/*
 * Checks sliderValueText on three product parameters' formats, read from the plug-in's parameter
 * table, and on a hand-made range of 0 to 10 dB. A value turns into minimum + value x range,
 * snapped to the step, with one decimal, preceded by the label and followed by a space and the
 * unit as the flags select. Near an end with an end text set, that text shows instead, and a value
 * or snapped number that is not finite shows as a dash.
 */
#include "SliderValueText.h"

#include "NamedCase.h"

#include "ParameterTable.h"
#include "ProductParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The format of a product parameter's slider, from the plug-in's own parameter table.
SliderTextFormat productFormat(ProductParameter parameter)
{
    // Each call builds a whole table anew and takes the descriptor's range, step, name and first
    // label.
    ParameterTable table;
    buildParameterTable(table, 0);
    const ParamDescriptor& descriptor = table.parameters.at(parameterId(parameter));
    SliderTextFormat format;
    format.minimum = static_cast<float>(descriptor.minimum);
    format.maximum = static_cast<float>(descriptor.maximum);
    format.step = static_cast<float>(descriptor.step);
    format.label = descriptor.name;
    // front() requires the descriptor to have at least one label.
    format.unit = descriptor.labels.front();
    return format;
}

SliderTextFormat withTopText(SliderTextFormat format, std::string text, float threshold)
{
    format.topText = std::move(text);
    format.topThreshold = threshold;
    return format;
}

SliderTextFormat withBottomText(SliderTextFormat format, std::string text, float threshold)
{
    format.bottomText = std::move(text);
    format.bottomThreshold = threshold;
    return format;
}

// A plain range of 0 to 10 dB.
SliderTextFormat tenDecibels(float step)
{
    // minimum keeps its default, which the cases show to be 0: a value of 0.5 gives "5.0 dB".
    SliderTextFormat format;
    format.maximum = 10.0f;
    format.step = step;
    format.label = "Gain";
    format.unit = "dB";
    return format;
}

SliderTextFormat withStep(SliderTextFormat format, float step)
{
    format.step = step;
    return format;
}

SliderTextFormat showing(SliderTextFormat format, bool label, bool unit)
{
    format.showLabel = label;
    format.showUnit = unit;
    return format;
}

struct TextCase : mivotest::NamedCase {
    SliderTextFormat format;
    float value;
    std::string text;
};

class SliderText : public testing::TestWithParam<TextCase> {};

TEST_P(SliderText, ShowsTheEndTextOrTheSnappedNumberWithItsUnit)
{
    EXPECT_EQ(sliderValueText(GetParam().format, GetParam().value), GetParam().text);
}

// Built once during static initialization, before any case runs; kTarget spans -32 to -12 LUFS in
// half-LU steps, e.g. 0.5 x 20 - 32 = -22.0.
const SliderTextFormat kTarget = productFormat(ParamTarget);
const SliderTextFormat kMaxBoost = withTopText(productFormat(ParamMaxBoost), "Disregard", 0.0f);
const SliderTextFormat kMaxReduction = withBottomText(productFormat(ParamMaxReduction), "Disregard", 0.0f);

// The top text shows when the value is at least 1 minus topThreshold (0.9 with 0.1, so 0.89 gives
// the number), and the bottom text when the value is at most bottomThreshold; an empty end text
// falls back to the number. A step of zero skips snapping: -32 + 0.26 x 20 = -26.8. The label is
// joined to the number with no space.
INSTANTIATE_TEST_SUITE_P(
    CHorizontalSliderWithText, SliderText,
    testing::Values(
        TextCase{{"TargetInTheMiddle"}, kTarget, 0.5f, "-22.0 LUFS"},
        TextCase{{"TargetAtTheBottom"}, kTarget, 0.0f, "-32.0 LUFS"},
        TextCase{{"TargetAtTheTop"}, kTarget, 1.0f, "-12.0 LUFS"},
        // 0.51 x 20 = 10.2 snaps to the half-LU step below.
        TextCase{{"TargetSnapsToItsHalfStep"}, kTarget, 0.51f, "-22.0 LUFS"},
        TextCase{{"MaxBoostAtTheTopIsDisregard"}, kMaxBoost, 1.0f, "Disregard"},
        TextCase{{"MaxBoostJustBelowTheTopIsItsNumber"}, kMaxBoost, 0.9999f, "24.0 dB"},
        TextCase{{"MaxBoostAtTheBottomIsItsNumber"}, kMaxBoost, 0.0f, "0.0 dB"},
        TextCase{{"MaxReductionAtTheBottomIsDisregard"}, kMaxReduction, 0.0f, "Disregard"},
        TextCase{{"MaxReductionJustAboveTheBottomIsItsNumber"}, kMaxReduction, 0.0001f, "-24.0 dB"},
        TextCase{{"MaxReductionAtTheTop"}, kMaxReduction, 1.0f, "0.0 dB"},
        TextCase{{"ATopThresholdWidensTheTopText"}, withTopText(tenDecibels(0.1f), "Max", 0.1f), 0.9f, "Max"},
        TextCase{{"BelowTheTopThresholdTheNumber"}, withTopText(tenDecibels(0.1f), "Max", 0.1f), 0.89f, "8.9 dB"},
        TextCase{{"AnEmptyEndTextShowsTheNumber"}, withBottomText(tenDecibels(0.1f), "", 0.5f), 0.2f, "2.0 dB"},
        // 3.04 / 0.1 + 0.5 = 30.9, whole part 30.
        TextCase{{"SnapsDownToTheStep"}, tenDecibels(0.1f), 0.304f, "3.0 dB"},
        TextCase{{"SnapsUpToTheStep"}, tenDecibels(0.1f), 0.306f, "3.1 dB"},
        TextCase{{"AStepOfZeroOnlyAddsTheMinimum"}, withStep(kTarget, 0.0f), 0.26f, "-26.8 LUFS"},
        TextCase{{"LabelInFrontWhenShown"}, showing(tenDecibels(0.1f), true, true), 0.5f, "Gain5.0 dB"},
        TextCase{{"NoUnitWhenHidden"}, showing(tenDecibels(0.1f), false, false), 0.5f, "5.0"},
        TextCase{{"NotANumberIsADash"}, kMaxReduction, std::nanf(""), "-"},
        TextCase{{"InfinityIsADashEvenWhereAnEndTextWouldShow"}, kMaxBoost, kInfinity, "-"},
        TextCase{{"MinusInfinityIsADash"}, kMaxReduction, -kInfinity, "-"},
        // p / step overflows: the snapped value is not finite.
        TextCase{{"AQuotientBeyondFloatIsADash"}, tenDecibels(1e-38f), 1.0f, "-"}),
    mivotest::CaseName());

} // namespace
