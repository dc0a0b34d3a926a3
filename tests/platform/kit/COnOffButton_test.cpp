/*
 * Checks a two-image on/off switch. Each click flips its value between 0 and 1 inside one begin,
 * value, end edit. While on, the switch draws the lower image of its stacked bitmap, and only one
 * image high. A click also gives the switch the focus. Any value below the maximum counts as off,
 * so the next click turns it on.
 */
#include "COnOffButton.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::rgba;
using mivokit::CColor;
using mivokit::COnOffButton;
using mivokit::CPoint;
using mivokit::CRect;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

using Calls = std::vector<std::string>;

constexpr CColor kOff(70, 70, 70);
constexpr CColor kOn(40, 220, 90);
// Right and bottom lie outside, so the pixels run from 50 to 66 and from 30 to 46.
constexpr CRect kSwitchRect(50, 30, 67, 47); // 17 x 17, as the host's switches
constexpr CPoint kInside(58, 38);

class OnOffButtonFixture : public kittest::TwoImageButtonFixture<COnOffButton> {
protected:
    // Tag 7, which appears in the listener's "begin 7" records, with the off and on colours as the
    // two images.
    OnOffButtonFixture() : TwoImageButtonFixture(kSwitchRect, 7, kOff, kOn) {}
};

TEST_F(OnOffButtonFixture, EachClickTogglesBetweenZeroAndOneAsOneEdit)
{
    platform().click(kInside);
    EXPECT_EQ(button->getValue(), 1.0f);
    platform().click(kInside);
    EXPECT_EQ(button->getValue(), 0.0f);
    // The listener records each click as its own begin, value, end triple, in that order.
    EXPECT_EQ(listener.calls,
              (Calls{"begin 7", "value 7 = 1", "end 7", "begin 7", "value 7 = 0", "end 7"}));
}

TEST_F(OnOffButtonFixture, DrawsTheLowerImageWhileOn)
{
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(58, 38), rgba(kOff), 0));
    platform().click(kInside);
    EXPECT_TRUE(colourNear(at(50, 30), rgba(kOn), 0));
    EXPECT_TRUE(colourNear(at(66, 46), rgba(kOn), 0));
    // Row 47 is the first row below the switch. It must show the background, not the rest of the
    // two-image bitmap.
    EXPECT_TRUE(colourNear(at(58, 47), kittest::kBackground, 0)) << "only one image high";
    // A value set from code, not by a click, must also switch the drawn image back after a redraw.
    button->setValue(0.0f); // from the program, as settings are applied
    button->invalid();
    EXPECT_TRUE(colourNear(at(58, 38), rgba(kOff), 0));
}

TEST_F(OnOffButtonFixture, AClickGivesItTheFocus)
{
    EXPECT_TRUE(button->wantsFocus());
    platform().click(kInside);
    EXPECT_EQ(frame->getFocusView(), button);
}

TEST_F(OnOffButtonFixture, AValueBelowTheMaximumShowsOffAndTurnsOn)
{
    // 0.7 is not the maximum, so `isOn` is false. The click then goes to 1 rather than toggling
    // down to 0.
    button->setValueNormalized(0.7f);
    EXPECT_FALSE(button->isOn());
    platform().click(kInside);
    EXPECT_EQ(button->getValue(), 1.0f);
}

} // namespace
