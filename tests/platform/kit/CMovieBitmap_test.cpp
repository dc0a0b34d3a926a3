/*
 * Checks that a movie bitmap picks one frame from a vertical strip of equally tall frames by its
 * normalised value. It rounds to the nearest frame, clamps values outside 0 to 1 into the strip
 * and refuses NaN. The fixture stacks four solid-coloured 25 x 25 frames into one bitmap and puts
 * a lamp showing it into a frame. `shownFrame` then reads the drawn pixels back to tell which
 * frame appears. `frameForNormalisedValue` is also tested on its own, for empty, negative and very
 * large frame counts.
 */
#include "CMovieBitmap.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using kittest::FrameFixture;
using kittest::rgba;
using mivokit::CColor;
using mivokit::CMovieBitmap;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::frameForNormalisedValue;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Four frames of 25 x 25 pixels, like the pass-status lamps.
constexpr CColor kFrameColours[] = {{200, 30, 30}, {230, 200, 20}, {30, 90, 230}, {40, 200, 60}};
// 25 wide (160 to 185) and 25 high (6 to 31), so exactly one frame of the strip fits the lamp.
constexpr CRect kLampRect(160, 6, 185, 31);

class MovieBitmapFixture : public FrameFixture {
protected:
    MovieBitmapFixture()
    {
        bitmap = kittest::stackedBitmap(25, 25, {kFrameColours[0], kFrameColours[1], kFrameColours[2], kFrameColours[3]});
        // No listener and tag 16. The lamp is handed to the frame by `addView`, so the fixture
        // keeps only a raw pointer to it.
        lamp = new CMovieBitmap(kLampRect, nullptr, 16, bitmap.get());
        frame->addView(lamp);
    }

    // The frame the lamp shows, found by its colour in the lamp's corners and centre; -1 when the
    // pixels are not one frame's colour throughout.
    int shownFrame()
    {
        for (int index = 0; index < 4; ++index) {
            const auto expected = rgba(kFrameColours[index]);
            // The three probes are the top-left pixel, the last pixel inside (right and bottom
            // edges lie outside the rectangle) and the centre. A tolerance of 0 demands the exact
            // colour, so a blend or a partly drawn frame gives -1.
            if (colourNear(at(160, 6), expected, 0) && colourNear(at(184, 30), expected, 0) &&
                colourNear(at(172, 18), expected, 0)) {
                return index;
            }
        }
        return -1;
    }

    void show(float normalised)
    {
        lamp->setValueNormalized(normalised);
        // Called after every value change and before any pixels are read.
        lamp->invalid();
    }

    mivokit::SharedPointer<mivokit::CBitmap> bitmap;
    CMovieBitmap* lamp = nullptr;
};

struct ValueCase {
    std::string name;
    float normalised;
    int expectedFrame;
};

class MovieBitmapFrame : public MovieBitmapFixture, public testing::WithParamInterface<ValueCase> {};

TEST_P(MovieBitmapFrame, ShowsTheFrameOfTheRoundedValue)
{
    const ValueCase& c = GetParam();
    show(c.normalised);
    PngOnFailure dump(image());
    EXPECT_EQ(lamp->getNumberOfFrames(), 4);
    EXPECT_EQ(shownFrame(), c.expectedFrame);
}

// For four frames the value is scaled by 3 and rounded. For example, 0.16 gives 0.48, which
// becomes frame 0, and 0.17 gives 0.51, which becomes frame 1. 1/3 gives exactly 1.
INSTANTIATE_TEST_SUITE_P(
    CMovieBitmap, MovieBitmapFrame,
    testing::Values(ValueCase{"Finished", 0.0f, 0}, ValueCase{"FinishedWithAWarning", 1.0f / 3, 1},
                    ValueCase{"InvalidFile", 2.0f / 3, 2}, ValueCase{"NotFinished", 1.0f, 3},
                    ValueCase{"JustBelowAHalfStep", 0.16f, 0}, ValueCase{"JustAboveAHalfStep", 0.17f, 1},
                    // From outside: clamped into the strip.
                    ValueCase{"AboveOne", 7.0f, 3}, ValueCase{"BelowZero", -1.0f, 0},
                    ValueCase{"Infinite", kInfinity, 3}, ValueCase{"MinusInfinite", -kInfinity, 0}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST_F(MovieBitmapFixture, ANaNFromOutsideIsRefusedAndTheFrameStays)
{
    // Puts the lamp on frame 2 first, so the test can see that neither setter's NaN moves it.
    show(2.0f / 3);
    lamp->setValueNormalized(kNaN);
    lamp->setValue(kNaN);
    lamp->invalid();
    EXPECT_FLOAT_EQ(lamp->getValue(), 2.0f / 3);
    EXPECT_EQ(shownFrame(), 2);
}

TEST_F(MovieBitmapFixture, AValueSetDirectlyIsClampedIntoTheRange)
{
    // Through `setValue` the range is 0 to 1, so 5 and -5 land on the ends.
    lamp->setValue(5.0f);
    EXPECT_EQ(lamp->getValue(), 1.0f);
    lamp->setValue(-5.0f);
    EXPECT_EQ(lamp->getValue(), 0.0f);
}

// The offset of (0, 25) skips the first 25-pixel frame of the 100-pixel-high bitmap, which leaves
// 3 frames. Value 0 therefore shows colour 1 and value 1 shows colour 3. The tag is -1.
TEST_F(MovieBitmapFixture, TheOffsetMovesTheWholeStrip)
{
    // A strip that starts one frame down in the bitmap: three frames.
    auto* picture = new CMovieBitmap(CRect(20, 50, 45, 75), nullptr, -1, bitmap.get(), CPoint(0, 25));
    frame->addView(picture);
    EXPECT_EQ(picture->getNumberOfFrames(), 3);
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(30, 60), rgba(kFrameColours[1]), 0));
    picture->setValueNormalized(1.0f);
    picture->invalid();
    EXPECT_TRUE(colourNear(at(30, 60), rgba(kFrameColours[3]), 0));
}

TEST(CMovieBitmap, WithoutABitmapThereAreNoFramesAndNothingIsDrawn)
{
    // Stack-allocated and never added to a frame, so only the frame count and the current frame
    // are checked, not pixels.
    CMovieBitmap lamp(kLampRect, nullptr, 16, nullptr);
    lamp.setValueNormalized(1.0f);
    EXPECT_EQ(lamp.getNumberOfFrames(), 0);
    EXPECT_EQ(lamp.getCurrentFrame(), 0);
}

struct FrameCase {
    std::string name;
    float normalised;
    int count;
    int expected;
};

class FrameForValue : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameForValue, IsAlwaysAFrameOfTheStrip)
{
    EXPECT_EQ(frameForNormalisedValue(GetParam().normalised, GetParam().count), GetParam().expected);
}

// NaN falls to frame 0, infinity to the last frame, and a count of zero or below to 0. At 0.5 with
// two frames the scaled 0.5 rounds up to 1. A million frames at 1.0 must give 999999 without
// overflow.
INSTANTIATE_TEST_SUITE_P(CMovieBitmap, FrameForValue,
                         testing::Values(FrameCase{"NaN", kNaN, 4, 0}, FrameCase{"Infinite", kInfinity, 4, 3},
                                         FrameCase{"OneFrame", 1.0f, 1, 0}, FrameCase{"NoFrames", 0.5f, 0, 0},
                                         FrameCase{"NegativeCount", 0.5f, -3, 0},
                                         FrameCase{"TwoFramesAtAHalf", 0.5f, 2, 1},
                                         FrameCase{"ManyFrames", 1.0f, 1000000, 999999}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

} // namespace
