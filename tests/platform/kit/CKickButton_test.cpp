/*
 * Checks a kick button through TwoImageButtonFixture, which places it in a frame with tag 26, a
 * recording listener and a normal and a pressed image colour. A left press sets the maximum and
 * begins an edit without reporting a value. A release over the button reports the maximum and then
 * the minimum before ending the edit. Moving off sets the minimum and moving back on sets the
 * maximum again. The tests also read pixels to see which image is drawn at each step.
 */
#include "CKickButton.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::rgba;
using mivokit::CColor;
using mivokit::CKickButton;
using mivokit::CPoint;
using mivokit::CRect;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

using Calls = std::vector<std::string>;

constexpr CColor kNormal(60, 60, 160);
constexpr CColor kPressed(230, 160, 30);
// Spans x 30..140 and y 20..41; kInside lies within it, while kOutside lies beyond both edges.
constexpr CRect kButtonRect(30, 20, 140, 41); // 110 x 21, the size of the host's push buttons
constexpr CPoint kInside(85, 30);
constexpr CPoint kOutside(180, 80);

class KickButtonFixture : public kittest::TwoImageButtonFixture<CKickButton> {
protected:
    KickButtonFixture() : TwoImageButtonFixture(kButtonRect, 26, kNormal, kPressed) {}
};

TEST_F(KickButtonFixture, AReleaseOverTheButtonReportsTheMaximumThenTheMinimum)
{
    platform().mouseDown(kInside);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(listener.calls, (Calls{"begin 26"})) << "a press alone reports no value";
    platform().mouseUp(kInside);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.calls, (Calls{"begin 26", "value 26 = 1", "value 26 = 0", "end 26"}));
}

TEST_F(KickButtonFixture, AReleaseElsewhereReportsOnlyTheMinimum)
{
    platform().mouseDown(kInside);
    platform().mouseMoved(kOutside, mivokit::kLButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    platform().mouseUp(kOutside);
    // The value already fell to 0 on leaving, so the release reports the minimum only once and
    // never the maximum.
    EXPECT_EQ(listener.calls, (Calls{"begin 26", "value 26 = 0", "end 26"}));
}

TEST_F(KickButtonFixture, MovingBackOverTheButtonPressesItAgain)
{
    platform().mouseDown(kInside);
    platform().mouseMoved(kOutside, mivokit::kLButton);
    platform().mouseMoved(kInside, mivokit::kLButton);
    EXPECT_EQ(button->getValue(), 1.0f);
    platform().mouseUp(kInside);
    EXPECT_EQ(listener.calls, (Calls{"begin 26", "value 26 = 1", "value 26 = 0", "end 26"}));
}

TEST_F(KickButtonFixture, DrawsTheLowerImageWhilePressedOverIt)
{
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(85, 30), rgba(kNormal), 0));
    platform().mouseDown(kInside);
    // Corners (31,21) and (139,40) show the pressed image. (30,41), just below the bottom edge, is
    // frame background, so the pressed image is drawn only one image high.
    EXPECT_TRUE(colourNear(at(31, 21), rgba(kPressed), 0));
    EXPECT_TRUE(colourNear(at(139, 40), rgba(kPressed), 0));
    EXPECT_TRUE(colourNear(at(30, 41), kittest::kBackground, 0)) << "only one image high";
    platform().mouseMoved(kOutside, mivokit::kLButton);
    EXPECT_TRUE(colourNear(at(85, 30), rgba(kNormal), 0)) << "not pressed while the pointer is elsewhere";
    platform().mouseMoved(kInside, mivokit::kLButton);
    EXPECT_TRUE(colourNear(at(85, 30), rgba(kPressed), 0));
    platform().mouseUp(kInside);
    EXPECT_TRUE(colourNear(at(85, 30), rgba(kNormal), 0));
}

TEST_F(KickButtonFixture, OnlyTheLeftButtonPressesIt)
{
    // A right press is not handled and leaves the value at 0. The listener records only a modifier
    // click, with no edit begun.
    EXPECT_EQ(platform().mouseDown(kInside, mivokit::kRButton), mivokit::kMouseEventNotHandled);
    platform().mouseUp(kInside, mivokit::kRButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.calls, (Calls{"modifier click 26"}));
}

} // namespace
