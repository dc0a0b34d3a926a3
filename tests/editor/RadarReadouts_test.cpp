#include "BKVuRadar.h"

#include "NamedCase.h"
#include "PixelProbe.h"
#include "RadarPaintSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::inkOf;
using radartest::RadarPaint;

namespace {

// Window pixel column of window coordinate x (-1 to 1).
double columnOf(double x)
{
    return (x + 1.0) / 2.0 * radartest::kWidth;
}

// Where the readouts lie, between the circles (whose grid ends at columns 128 and 318) and above
// the bottom row (from row 133).
constexpr int kReadoutsTop = 10;
constexpr int kReadoutsBottom = 125;
// Values end at x = -0.23 and 0.405; the labels start at -0.18 and the units end before column 261.
constexpr double kProcessedValueRightX = 0.405;
constexpr PixelRect kSourceValues{129, kReadoutsTop, 180, kReadoutsBottom};
constexpr PixelRect kProcessedValues{261, kReadoutsTop, 318, kReadoutsBottom};
constexpr PixelRect kLabelsAndUnits{180, kReadoutsTop, 261, kReadoutsBottom};
constexpr PixelRect kBottomRow{0, 130, radartest::kWidth, radartest::kHeight};

const PixelRect& valueArea(int side)
{
    return side == BKVuRadar::kSourceSide ? kSourceValues : kProcessedValues;
}

std::array<float, BKVuRadar::kSummaryValueCount> someSummary()
{
    std::array<float, BKVuRadar::kSummaryValueCount> summary{};
    summary[0] = -23.0f;  // Int
    summary[1] = 8.8f;    // LRA
    summary[15] = -18.8f; // SMax
    for (std::size_t channel = 2; channel <= 7; ++channel) {
        summary[channel] = -10.8f;
    }
    return summary;
}

// Readouts only: no rings, grid or pointers.
class Readouts : public RadarPaint {
protected:
    Readouts()
    {
        radar.drawsRings = false;
        radar.drawsGrid = false;
        radar.drawsPointer = false;
        radar.setUnitText("LUFS");
        radar.setChannelCount(2);
        radar.setFullCircleText("Full Circle: 4 min");
    }
};

struct ReadoutCase {
    std::string name;
    int side;
    bool active;
    bool valid;
};

class ReadoutFlags : public Readouts, public testing::WithParamInterface<ReadoutCase> {};

// A side's values show only while it is active and has a result; the bottom row only while a side
// is active; labels and units always.
TEST_P(ReadoutFlags, ShowValuesOnlyForAnActiveValidSide)
{
    const ReadoutCase& readoutCase = GetParam();
    if (readoutCase.side == BKVuRadar::kSourceSide) {
        radar.setSourceActive(readoutCase.active);
    } else {
        radar.setProcessedActive(readoutCase.active);
    }
    if (readoutCase.valid) {
        radar.setSummary(readoutCase.side, someSummary());
    }
    refresh(0, 0);
    PngOnFailure png(image());

    const bool showsValues = readoutCase.active && readoutCase.valid;
    EXPECT_EQ(!inkOf(image(), valueArea(readoutCase.side)).empty(), showsValues);
    EXPECT_TRUE(inkOf(image(), valueArea(1 - readoutCase.side)).empty()) << "the other side";
    EXPECT_EQ(!inkOf(image(), kBottomRow).empty(), readoutCase.active);
    for (int row = 0; row < 4; ++row) {
        const int top = kReadoutsTop + row * 29;
        EXPECT_FALSE(inkOf(image(), {kLabelsAndUnits.left, top, kLabelsAndUnits.right, top + 29}).empty())
            << "label and unit of row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, ReadoutFlags,
                         testing::Values(ReadoutCase{"SourceActiveAndValid", BKVuRadar::kSourceSide, true, true},
                                         ReadoutCase{"SourceActiveNotValid", BKVuRadar::kSourceSide, true, false},
                                         ReadoutCase{"SourceValidNotActive", BKVuRadar::kSourceSide, false, true},
                                         ReadoutCase{"SourceNeither", BKVuRadar::kSourceSide, false, false},
                                         ReadoutCase{"ProcessedActiveAndValid", BKVuRadar::kProcessedSide, true, true},
                                         ReadoutCase{"ProcessedActiveNotValid", BKVuRadar::kProcessedSide, true, false},
                                         ReadoutCase{"ProcessedValidNotActive", BKVuRadar::kProcessedSide, false, true},
                                         ReadoutCase{"ProcessedNeither", BKVuRadar::kProcessedSide, false, false}),
                         [](const testing::TestParamInfo<ReadoutCase>& info) { return info.param.name; });

// Four rows, values right-aligned at -0.23 (source) and 0.405 (processed), each on its label's
// baseline.
TEST_F(Readouts, ValuesEndAtTheirColumnOnTheLabelRows)
{
    radar.setSourceActive(true);
    radar.setProcessedActive(true);
    radar.setSummary(BKVuRadar::kSourceSide, someSummary());
    radar.setSummary(BKVuRadar::kProcessedSide, someSummary());
    refresh(0, 0);
    PngOnFailure png(image());
    for (const auto& [side, rightX] : {std::pair{BKVuRadar::kSourceSide, -0.23}, std::pair{BKVuRadar::kProcessedSide, kProcessedValueRightX}}) {
        const PixelRect area = valueArea(side);
        for (const double rowY : {0.62, 0.24, -0.14, -0.52}) {
            const double baseline = (1.0 - rowY) / 2.0 * radartest::kHeight;
            const PixelRect value =
                inkOf(image(), {area.left, static_cast<int>(baseline) - 16, area.right, static_cast<int>(baseline) + 4});
            const PixelRect label = inkOf(image(), {180, static_cast<int>(baseline) - 16, 230,
                                                    static_cast<int>(baseline) + 4});
            EXPECT_NEAR(value.right, columnOf(rightX), 2.0) << "side " << side << ", row " << rowY;
            // Digits and labels sit on one baseline.
            EXPECT_NEAR(value.bottom, baseline, 1.5) << "side " << side << ", row " << rowY;
            EXPECT_EQ(value.bottom, label.bottom) << "side " << side << ", row " << rowY;
        }
    }
    EXPECT_NEAR(inkOf(image(), kLabelsAndUnits).left, columnOf(-0.18), 2.0) << "labels start at -0.18";
}

// The widest values a readout shows, every readout of both sides reading the same text.
struct WideValueCase : mivotest::NamedCase {
    float value;
    std::string text;
    std::string unit; // of the loudness readouts
};

class WideValues : public Readouts, public testing::WithParamInterface<WideValueCase> {
protected:
    // The picture's pixels, row by row.
    std::vector<Rgba> pixels()
    {
        std::vector<Rgba> all;
        for (int y = 0; y < radartest::kHeight; ++y) {
            for (int x = 0; x < radartest::kWidth; ++x) {
                all.push_back(pixelprobe::pixelAt(image(), x, y));
            }
        }
        return all;
    }
};

// Between the value and the label or unit next to it, the processed column keeps at least the gap
// of the source column, so "-100.0" never runs into "dBTP"; nor does it reach the processed circle
// (its outer ring at x = 0.43).
TEST_P(WideValues, KeepTheSourceColumnsGapFromTheirUnits)
{
    const WideValueCase& wide = GetParam();
    radar.drawsGrid = true; // the circles the values must stay clear of
    radar.setUnitText(wide.unit);
    refresh(0, 0);
    const std::vector<Rgba> labelsAndUnits = pixels(); // no side active: labels and units alone

    std::array<float, BKVuRadar::kSummaryValueCount> summary{};
    summary.fill(wide.value);
    radar.setSourceActive(true);
    radar.setProcessedActive(true);
    radar.setSummary(BKVuRadar::kSourceSide, summary);
    radar.setSummary(BKVuRadar::kProcessedSide, summary);
    refresh(0, 0);
    PngOnFailure png(image());
    const std::vector<Rgba> withValues = pixels();
    for (int readout = 0; readout < BKVuRadar::kReadoutCount; ++readout) {
        ASSERT_EQ(radar.getValueText(BKVuRadar::kProcessedSide, static_cast<BKVuRadar::Readout>(readout)), wide.text);
    }

    const Rgba black{0, 0, 0, 255};
    for (const double rowY : {0.62, 0.24, -0.14, -0.52}) {
        const int baseline = static_cast<int>((1.0 - rowY) / 2.0 * radartest::kHeight);
        // The row's label and unit: their ink between the circles. The values: where their
        // picture differs.
        const int betweenCircles[] = {static_cast<int>(columnOf(-0.43)) + 2, static_cast<int>(columnOf(0.43)) - 1};
        int labelLeft = radartest::kWidth;
        int unitRight = 0;
        std::vector<int> valueColumns;
        for (int y = baseline - 16; y < baseline + 5; ++y) {
            for (int x = 0; x < radartest::kWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * radartest::kWidth + x);
                if (x >= betweenCircles[0] && x < betweenCircles[1] && !(labelsAndUnits[at] == black)) {
                    labelLeft = std::min(labelLeft, x);
                    unitRight = std::max(unitRight, x + 1);
                }
                if (!(withValues[at] == labelsAndUnits[at])) {
                    valueColumns.push_back(x);
                }
            }
        }
        int sourceValueRight = 0;
        int processedValueLeft = radartest::kWidth;
        int processedValueRight = 0;
        for (const int x : valueColumns) {
            if (x < (labelLeft + unitRight) / 2) {
                sourceValueRight = std::max(sourceValueRight, x + 1);
            } else {
                processedValueLeft = std::min(processedValueLeft, x);
                processedValueRight = std::max(processedValueRight, x + 1);
            }
        }
        ASSERT_GT(sourceValueRight, 0) << "row " << rowY;
        ASSERT_GT(processedValueRight, 0) << "row " << rowY;
        const int sourceGap = labelLeft - sourceValueRight;
        const int processedGap = processedValueLeft - unitRight;
        EXPECT_GE(sourceGap, 4) << "row " << rowY;
        EXPECT_GE(processedGap, sourceGap) << "row " << rowY << ": the value starts at column " << processedValueLeft
                                           << ", the unit ends before " << unitRight;
        EXPECT_LE(processedValueRight + 2, columnOf(0.7 - 0.27)) << "row " << rowY << ": clear of the processed circle";
    }
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, WideValues,
                         testing::Values(WideValueCase{{"MinusNinetyNineLufs"}, -99.0f, "-99.0", "LUFS"},
                                         WideValueCase{{"MinusHundredLufs"}, -100.0f, "-100.0", "LUFS"},
                                         WideValueCase{{"MinusHundredLkfs"}, -100.0f, "-100.0", "LKFS"}),
                         mivotest::CaseName());

constexpr Rgba kLineColour{60, 60, 60, 255};

// The bottom row: its texts at whole pixels and its frame lines, hard one-pixel lines in grey.
TEST_F(Readouts, BottomRowTextsAndFrameLines)
{
    radar.setTimeText("00:03:27");
    radar.setSourceActive(true);
    refresh(0, 0);
    PngOnFailure png(image());

    // Frame: columns 122 and 322 (x = -0.45 and 0.45), rows 133 and 150 (y = -0.77 and -0.99);
    // leaders on row 141 (y = -0.88) out to columns 66 and 378 (x = -0.7 and 0.7), ticks up to 135.
    struct Probe {
        int x, y;
    };
    for (const Probe probe : {Probe{122, 140}, Probe{322, 140}, Probe{200, 133}, Probe{200, 150}, Probe{90, 141},
                              Probe{350, 141}, Probe{66, 137}, Probe{378, 137}}) {
        EXPECT_TRUE(pixelprobe::pixelNear(image(), probe.x, probe.y, kLineColour, 0));
    }
    for (const Probe probe : {Probe{200, 132}, Probe{200, 134}, Probe{121, 140}, Probe{123, 145}, Probe{90, 140},
                              Probe{90, 142}, Probe{65, 137}, Probe{379, 137}, Probe{60, 141}, Probe{385, 141}}) {
        EXPECT_TRUE(pixelprobe::pixelNear(image(), probe.x, probe.y, {0, 0, 0, 255}, 0));
    }

    // Texts inside the frame, on the baseline at y = -0.91, starting at whole pixels from the
    // frame's left edge t (x = -0.45 on a whole pixel): the time at t + 0.01, the channel centred
    // at t + 0.33, the full-circle text at t + 0.43.
    const double left = std::round(columnOf(-0.45));
    const double perUnit = radartest::kWidth / 2.0;
    const int baseline = static_cast<int>((1.0 + 0.91) / 2.0 * radartest::kHeight);
    const PixelRect texts = inkOf(image(), {124, 135, 321, 150});
    EXPECT_NEAR(texts.bottom, baseline, 1.5);
    const PixelRect time = inkOf(image(), {123, 135, 170, 150});
    EXPECT_NEAR(time.left, std::round(left + 0.01 * perUnit), 1.0);
    const PixelRect channel = inkOf(image(), {172, 135, 214, 150});
    EXPECT_NEAR(channel.centreX(), std::round(left + 0.33 * perUnit), 1.5);
    const PixelRect fullCircle = inkOf(image(), {216, 135, 321, 150});
    EXPECT_NEAR(fullCircle.left, std::round(left + 0.43 * perUnit), 1.0);
}

} // namespace
