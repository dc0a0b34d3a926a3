/*
 * Tests the kit's slider through the simulated platform. Each test adds a slider to a fresh frame
 * and drives presses, drags, modifier clicks or style changes. It then checks the value, the
 * listener's record of begin, value and end calls, or the drawn pixels. The recorded call lists
 * are compared whole, so their order and count are part of every expectation. Click cases and
 * bar-drawing cases come from tables, and each row is named after its case.
 */
#include "CSlider.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::FrameFixture;
using kittest::kBackground;
using kittest::RecordingListener;
using kittest::rgba;
using mivokit::CButtonState;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CSlider;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

using Calls = std::vector<std::string>;

// Tag given to every slider here; it is the number in each recorded call, as in "begin 4".
constexpr std::int32_t kTag = 4;
constexpr CColor kValueColour(30, 255, 176);
constexpr CColor kFrameColour(220, 40, 40);
constexpr CColor kBackColour(40, 40, 220);
// The slider of these tests: 100 pixels wide, its handle travelling from its left edge to its
// right edge, as the editor's sliders do.
constexpr CRect kSliderRect(20, 10, 120, 30);
// Vertical middle of the slider's rows 10 to 30, so every press lands inside it.
constexpr double kMiddleY = 20;

class SliderFixture : public FrameFixture {
protected:
    // The handle range is set to the rectangle's own left and right edges, with no bitmap. A press
    // at x therefore maps to (x - 20) / 100 of the range.
    CSlider* addSlider(std::int32_t style = CSlider::kHorizontal | CSlider::kLeft)
    {
        auto* slider = new CSlider(kSliderRect, &listener, kTag, kSliderRect.left, kSliderRect.right, nullptr,
                                   CPoint(0, 0), style);
        frame->addView(slider);
        return slider;
    }

    // Every slider reports here, so a test reads listener.calls to see edits and values.
    RecordingListener listener;
};

struct ClickCase {
    std::string name;
    std::int32_t style;
    float min;
    float max;
    double x;
    float expectedValue;
    bool expectReport; // false when the click lands on the value the slider already has
};

class SliderClick : public SliderFixture, public testing::WithParamInterface<ClickCase> {};

TEST_P(SliderClick, APressSetsTheValueFromXInsideOneEdit)
{
    const ClickCase& c = GetParam();
    CSlider* slider = addSlider(c.style);
    slider->setMin(c.min);
    slider->setMax(c.max);
    // Starting each case from the middle means a press at x = 70 lands on the value already held.
    // That is the one case with no value report.
    slider->setValueNormalized(0.5f);
    platform().click(CPoint(c.x, kMiddleY));
    EXPECT_NEAR(slider->getValue(), c.expectedValue, 1e-5);
    Calls expected{"begin 4"};
    if (c.expectReport) {
        char value[32];
        // Formats with "%g" as RecordingListener does, so the expected string matches the float
        // the slider really holds, not the rounded table value.
        std::snprintf(value, sizeof value, "%g", static_cast<double>(slider->getValue()));
        expected.push_back(std::string("value 4 = ") + value);
    }
    expected.push_back("end 4");
    EXPECT_EQ(listener.calls, expected);
    // The click is a full press and release, so the edit must be closed by the end.
    EXPECT_FALSE(slider->isEditing());
}

constexpr std::int32_t kFromLeft = CSlider::kHorizontal | CSlider::kLeft; // style 5
constexpr std::int32_t kFromRight = CSlider::kHorizontal | CSlider::kRight;

// Each row gives the press x and the value expected. At 45 the left-based slider gives (45 - 20) /
// 100 = 0.25, and the right-based one gives 1 - 0.25 = 0.75. At 95 the -32 to -12 range gives -32
// + 0.75 * 20 = -17.
INSTANTIATE_TEST_SUITE_P(
    CSlider, SliderClick,
    testing::Values(ClickCase{"LeftEdgeIsTheMinimum", kFromLeft, 0, 1, 20, 0.0f, true},
                    ClickCase{"AQuarterOfTheWay", kFromLeft, 0, 1, 45, 0.25f, true},
                    ClickCase{"TheMiddleIsTheValueItHadAlready", kFromLeft, 0, 1, 70, 0.5f, false},
                    ClickCase{"ThreeQuarters", kFromLeft, 0, 1, 95, 0.75f, true},
                    ClickCase{"InsideTheLastPixel", kFromLeft, 0, 1, 119.5, 0.995f, true},
                    // A slider holding a plain range: Target, -32 to -12 LUFS.
                    ClickCase{"PlainRangeAtThreeQuarters", kFromLeft, -32, -12, 95, -17.0f, true},
                    ClickCase{"TravelTurnedRound", kFromRight, 0, 1, 45, 0.75f, true}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(SliderFixture, ADragFollowsThePointerClampsAtBothEndsAndIsOneEdit)
{
    CSlider* slider = addSlider();
    // The press at x = 70 opens the edit and reports 0.5 before any move.
    platform().mouseDown(CPoint(70, kMiddleY));
    EXPECT_TRUE(slider->isEditing());
    platform().mouseMoved(CPoint(95, kMiddleY), mivokit::kLButton);
    // This point is also below the slider. The value still clamps to the minimum, so the pointer
    // is followed outside the view.
    platform().mouseMoved(CPoint(-30, 90), mivokit::kLButton); // far outside, left
    EXPECT_EQ(slider->getValue(), 0.0f);
    platform().mouseMoved(CPoint(400, kMiddleY), mivokit::kLButton);
    EXPECT_EQ(slider->getValue(), 1.0f);
    platform().mouseMoved(CPoint(500, kMiddleY), mivokit::kLButton); // still the maximum: nothing to tell
    platform().mouseMoved(CPoint(30, kMiddleY), 0); // a move without the button changes nothing
    EXPECT_EQ(slider->getValue(), 1.0f);
    EXPECT_TRUE(slider->isEditing());
    // A release far outside still ends the edit, with the value left at 1.
    platform().mouseUp(CPoint(500, kMiddleY));
    EXPECT_FALSE(slider->isEditing());
    EXPECT_EQ(listener.calls,
              (Calls{"begin 4", "value 4 = 0.5", "value 4 = 0.75", "value 4 = 0", "value 4 = 1", "end 4"}));

    // Clears the record so the second gesture is compared on its own.
    listener.calls.clear();
    platform().mouseDown(CPoint(45, kMiddleY));
    platform().mouseUp(CPoint(45, kMiddleY));
    EXPECT_EQ(listener.calls, (Calls{"begin 4", "value 4 = 0.25", "end 4"})) << "the next gesture is an edit of its own";
}

// A slider locked during a drag (a pass starting while the user drags): the drag ends there, its
// edit closed without a value, and neither the moves nor the release that follow change anything,
// also once the slider is unlocked again before the release.
TEST_F(SliderFixture, SwitchingMouseInputOffEndsADragWithoutAValue)
{
    CSlider* slider = addSlider();
    platform().mouseDown(CPoint(70, kMiddleY));
    platform().mouseMoved(CPoint(95, kMiddleY), mivokit::kLButton);
    ASSERT_EQ(listener.calls, (Calls{"begin 4", "value 4 = 0.5", "value 4 = 0.75"}));

    // Disabling mouse input mid-drag is expected to close the edit at once with "end" and no
    // value.
    slider->setMouseEnabled(false);
    EXPECT_FALSE(slider->isEditing());
    EXPECT_EQ(listener.calls.back(), "end 4");
    platform().mouseMoved(CPoint(30, kMiddleY), mivokit::kLButton);
    // Re-enabling does not resume the drag. The move and release that follow are still ignored, so
    // the value stays 0.75.
    slider->setMouseEnabled(true);
    platform().mouseMoved(CPoint(45, kMiddleY), mivokit::kLButton);
    platform().mouseUp(CPoint(45, kMiddleY));
    EXPECT_EQ(slider->getValue(), 0.75f);
    EXPECT_EQ(listener.calls, (Calls{"begin 4", "value 4 = 0.5", "value 4 = 0.75", "end 4"}));
    // A second disable with no gesture open must not send another "end".
    slider->setMouseEnabled(false);
    EXPECT_EQ(listener.calls.size(), 4u) << "no drag, nothing to end";
}

TEST_F(SliderFixture, ControlClickSetsTheDefaultValueAsOneEdit)
{
    CSlider* slider = addSlider();
    // The slider starts at 0, and 0.25 is the value a Control click should give.
    slider->setDefaultValue(0.25f);
    // A plain click at x = 100 would give 0.8, so getting 0.25 shows the default was used. The
    // listener is offered the modifier click first and, answering 0 by default, leaves it to the
    // slider.
    platform().click(CPoint(100, kMiddleY), mivokit::kLButton | mivokit::kControl);
    EXPECT_EQ(slider->getValue(), 0.25f);
    EXPECT_EQ(listener.calls, (Calls{"modifier click 4", "begin 4", "value 4 = 0.25", "end 4"}));
}

TEST_F(SliderFixture, AModifierClickTheListenerTakesLeavesTheSliderAlone)
{
    CSlider* slider = addSlider();
    // A non-zero answer means the listener took the modifier click, so the slider must neither
    // move nor begin an edit.
    listener.modifierClickAnswer = 1;
    platform().click(CPoint(100, kMiddleY), mivokit::kLButton | mivokit::kShift);
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(listener.calls, (Calls{"modifier click 4"}));
    EXPECT_FALSE(slider->isEditing());
}

TEST_F(SliderFixture, TheRightButtonAloneMovesNothing)
{
    CSlider* slider = addSlider();
    // The right press is offered to the listener as a modifier click. With the answer 0 the slider
    // reports the press as not handled and keeps 0.
    EXPECT_EQ(platform().mouseDown(CPoint(100, kMiddleY), mivokit::kRButton), mivokit::kMouseEventNotHandled);
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(listener.calls, (Calls{"modifier click 4"})) << "offered to the listener, which left it";
}

// One bar-drawing case: the draw-style bits, the value, and the half-open column range the bar
// must cover. Equal ends mean no bar at all.
struct DrawCase {
    std::string name;
    std::int32_t drawStyle;
    float value;
    int barLeft;  // first frame column of the value bar
    int barRight; // first column after it
};

class SliderValueBar : public SliderFixture, public testing::WithParamInterface<DrawCase> {};

TEST_P(SliderValueBar, FillsTheValueFractionOfItsWidth)
{
    const DrawCase& c = GetParam();
    CSlider* slider = addSlider();
    // Only the bits in drawStyle are set, so no frame or back is drawn. Every column outside the
    // bar must show the fixture's background.
    slider->setDrawStyle(c.drawStyle);
    slider->setValueColor(kValueColour);
    slider->setValue(c.value);
    PngOnFailure dump(image());
    // Scans columns 10 to 129, ten beyond each side of the slider, along its middle row with zero
    // colour tolerance.
    for (int x = 10; x < 130; ++x) {
        const bool inBar = x >= c.barLeft && x < c.barRight;
        EXPECT_TRUE(colourNear(at(x, static_cast<int>(kMiddleY)), inBar ? rgba(kValueColour) : kBackground, 0))
            << "column " << x;
    }
}

// Worked ranges on the 20 to 120 slider: 0.3 from the left covers 20 to 50, and inverted it covers
// 90 to 120. From the centre at 70, 0.75 reaches 25 columns up to 95 and 0.25 reaches 25 down to
// 45. Inverted, 0.75 draws as 0.25 does.
INSTANTIATE_TEST_SUITE_P(
    CSlider, SliderValueBar,
    testing::Values(DrawCase{"FromTheLeft", CSlider::kDrawValue, 0.3f, 20, 50},
                    DrawCase{"Inverted", CSlider::kDrawValue | CSlider::kDrawInverted, 0.3f, 90, 120},
                    DrawCase{"FromTheCentreUpwards", CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.75f, 70, 95},
                    DrawCase{"FromTheCentreDownwards", CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.25f, 45, 70},
                    DrawCase{"FromTheCentreInverted",
                             CSlider::kDrawValue | CSlider::kDrawValueFromCenter | CSlider::kDrawInverted, 0.75f, 45, 70},
                    DrawCase{"ZeroDrawsNoBar", CSlider::kDrawValue, 0.0f, 0, 0},
                    DrawCase{"FullWidth", CSlider::kDrawValue, 1.0f, 20, 120},
                    // A value from outside the range draws no further than the ends.
                    DrawCase{"AboveTheRangeStopsAtTheEdge", CSlider::kDrawValue, 1.7f, 20, 120},
                    DrawCase{"WithoutTheValueBitNothing", CSlider::kDrawInverted, 0.5f, 0, 0}),
    [](const testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

TEST_F(SliderFixture, FrameAndBackAreDrawnRoundTheBarWhichStaysInsideTheFrame)
{
    CSlider* slider = addSlider();
    // The frame, back and value colours all differ, so each pixel shows which part drew it.
    slider->setDrawStyle(CSlider::kDrawFrame | CSlider::kDrawBack | CSlider::kDrawValue);
    slider->setFrameColor(kFrameColour);
    slider->setBackColor(kBackColour);
    slider->setValueColor(kValueColour);
    slider->setValue(0.5f);
    PngOnFailure dump(image());
    // The top-left corner, left edge, right column 119 and bottom row 29 all show the frame. On
    // the left it is one pixel wide, since column 21 already belongs to the bar.
    EXPECT_TRUE(colourNear(at(20, 10), rgba(kFrameColour), 0));
    EXPECT_TRUE(colourNear(at(20, 20), rgba(kFrameColour), 0));
    EXPECT_TRUE(colourNear(at(119, 20), rgba(kFrameColour), 0));
    EXPECT_TRUE(colourNear(at(70, 29), rgba(kFrameColour), 0));
    // The bar fills half of the 98 pixels inside the frame: columns 21 to 69.
    EXPECT_TRUE(colourNear(at(21, 20), rgba(kValueColour), 0));
    EXPECT_TRUE(colourNear(at(69, 20), rgba(kValueColour), 0));
    // Column 70 is the first past the bar and 118 the last inside the frame; both show the back.
    EXPECT_TRUE(colourNear(at(70, 20), rgba(kBackColour), 0));
    EXPECT_TRUE(colourNear(at(118, 20), rgba(kBackColour), 0));
}

TEST_F(SliderFixture, TheBackgroundBitmapIsReadFromTheOffset)
{
    constexpr CColor kTrack(90, 90, 90);
    constexpr CColor kOtherTrack(200, 180, 0);
    // Two 100 by 20 images stacked: the track colour in rows 0 to 19 and the other colour in rows
    // 20 to 39.
    auto bitmap = kittest::stackedBitmap(100, 20, {kTrack, kOtherTrack});
    // With the offset (0, 20) and the default style, the slider reads its background from the
    // second image.
    auto* slider = new CSlider(kSliderRect, &listener, kTag, kSliderRect.left, kSliderRect.right, bitmap.get(),
                               CPoint(0, 20));
    frame->addView(slider);
    PngOnFailure dump(image());
    // Points near the top-left and bottom-right both show the other colour, so the whole view was
    // filled from the offset.
    EXPECT_TRUE(colourNear(at(25, 15), rgba(kOtherTrack), 0));
    EXPECT_TRUE(colourNear(at(115, 25), rgba(kOtherTrack), 0));
}

TEST_F(SliderFixture, ACopyHasTheLookAndValueButNoDragInProgress)
{
    CSlider* slider = addSlider();
    slider->setDrawStyle(CSlider::kDrawValue);
    slider->setValueColor(kValueColour);
    // The press at x = 45 sets 0.25 and leaves the original mid-drag when the copy is made.
    platform().mouseDown(CPoint(45, kMiddleY));
    // The copy is checked against the original's mid-drag state, then released with forget below.
    auto* copy = dynamic_cast<CSlider*>(slider->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(), 0.25f);
    EXPECT_EQ(copy->getDrawStyle(), CSlider::kDrawValue);
    EXPECT_EQ(copy->getValueColor(), kValueColour);
    EXPECT_FALSE(copy->isEditing());
    // The copy has no gesture of its own, so a release sent to it is not handled.
    EXPECT_EQ(copy->onMouseUp(CPoint(45, kMiddleY), mivokit::kLButton), mivokit::kMouseEventNotHandled);
    copy->forget();
    // This release goes to the original and closes its still-open edit.
    platform().mouseUp(CPoint(45, kMiddleY));
}

} // namespace
