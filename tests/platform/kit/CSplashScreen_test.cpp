/*
 * Tests the splash screen, which shows another view as the frame's modal view while open. The
 * fixture places a solid control where outside clicks land, and builds an AboutBox plus a splash
 * screen holding it. Opening, closing by clicking the box, ownership of the modal session and
 * release of the splash screen are checked. The checks use the frame's modal view, the listener
 * record and a destruction counter. The fixture forgets the splash screen unless a test has set
 * the pointer to null.
 */
#include "CSplashScreen.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kittest::FrameFixture;
using kittest::RecordingListener;
using kittest::rgba;
using kittest::SolidView;
using mivokit::CButtonState;
using mivokit::CColor;
using mivokit::CControl;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CSplashScreen;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

using Calls = std::vector<std::string>;

constexpr CColor kBoxColour(10, 10, 10);
constexpr CColor kControlColour(200, 90, 20);
// Tag the splash screen reports with; a close shows as "value 27 = 0".
constexpr std::int32_t kAboutTag = 27;

// An about box: black, and a left click on it tells its listener.
class AboutBox : public CControl {
public:
    // Built without a listener. destroyed points at a counter the fixture owns, so tests can see
    // when the view is destroyed.
    AboutBox(int* destroyed) : CControl(CRect(0, 0, 200, 100)), destroyed_(destroyed) {}
    ~AboutBox() override { ++*destroyed_; }
    void draw(mivokit::CDrawContext& context) override
    {
        context.setFillColor(kBoxColour);
        // Only the top 60 of the box's 100 rows are painted. A click in rows 60 to 99 still falls
        // inside the box.
        context.drawRect(CRect(0, 0, 200, 60), mivokit::DrawStyle::Filled);
        setDirty(false);
    }
    mivokit::MouseEventResult onMouseDown(const CPoint&, const CButtonState& buttons) override
    {
        // Any button set other than the left button alone, modifiers included, is left unhandled.
        if (buttons.getButtons() != mivokit::kLButton) {
            return mivokit::kMouseEventNotHandled;
        }
        // A left press calls valueChanged and claims the press; the tests expect such a click to
        // close the splash screen.
        valueChanged();
        return mivokit::kMouseDownHandledNoMoveOrUp;
    }

private:
    int* destroyed_;
};

class SplashFixture : public FrameFixture {
protected:
    SplashFixture()
    {
        // A control under the box's unpainted rows records presses in downs, showing whether
        // clicks get past the modal view.
        control = addSolid(CRect(20, 70, 60, 90), kControlColour);
        box = new AboutBox(&destroyed);
        // With an empty rectangle the splash screen covers nothing until a test gives it a size.
        splash = new CSplashScreen(CRect(0, 0, 0, 0), &listener, kAboutTag, box);
    }
    ~SplashFixture() override
    {
        // Tests that release the last reference themselves set splash to null, so it is not
        // forgotten twice.
        if (splash != nullptr) {
            splash->forget();
        }
    }

    SolidView* control = nullptr;
    AboutBox* box = nullptr;
    CSplashScreen* splash = nullptr;
    RecordingListener listener;
    // Incremented by the AboutBox destructor.
    int destroyed = 0;
};

TEST_F(SplashFixture, OpeningMakesItsViewTheModalViewThatTakesAllClicks)
{
    frame->addView(splash);
    ASSERT_TRUE(splash->openSplash());
    EXPECT_TRUE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), box);
    // An open splash screen holds the value 1.
    EXPECT_EQ(splash->getValue(), 1.0f);
    EXPECT_TRUE(listener.calls.empty()) << "opening is not reported";
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(100, 30), rgba(kBoxColour), 0));
    platform().click(CPoint(40, 80), mivokit::kRButton); // outside the box's picture, on the control below
    EXPECT_TRUE(control->downs.empty());
    EXPECT_TRUE(splash->isOpen()) << "a right click does not close it";
    EXPECT_FALSE(splash->openSplash()) << "already open";
}

TEST_F(SplashFixture, AClickOnTheViewClosesItReportsTheTagWithZeroAndEndsTheSession)
{
    frame->addView(splash);
    ASSERT_TRUE(splash->openSplash());
    // A left click inside the painted part of the box.
    platform().click(CPoint(100, 30));
    EXPECT_FALSE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(listener.calls, (Calls{"value 27 = 0"}));
    EXPECT_EQ(destroyed, 0) << "the splash screen still holds its view";
    platform().click(CPoint(40, 80));
    EXPECT_EQ(control->downs.size(), 1u) << "clicks reach the controls again";
}

TEST_F(SplashFixture, ALeftPressOnTheSplashScreenOpensIt)
{
    // Gives the splash screen a place of its own beside the control, so a press can reach it
    // directly.
    splash->setViewSize(CRect(150, 70, 190, 90));
    frame->addView(splash);
    EXPECT_EQ(platform().mouseDown(CPoint(160, 80), mivokit::kRButton), mivokit::kMouseEventNotHandled);
    EXPECT_FALSE(splash->isOpen());
    platform().click(CPoint(160, 80));
    EXPECT_TRUE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), box);
}

// The product editor's order: it makes the about view the modal view itself and keeps the
// session's id, then opens the splash screen, which is in no container; on hearing the tag with 0
// it ends its own session.
TEST_F(SplashFixture, WhenTheOwnerMadeTheViewModalTheOwnerEndsTheSession)
{
    // A non-zero id means the frame made the box its modal view.
    const auto session = frame->beginModalViewSession(box);
    ASSERT_NE(session, 0u);
    // Ends the owner's session from inside the value report; the splash screen's own close must
    // leave that session to the owner.
    listener.onValueChanged = [&](CControl* control) {
        if (control->getTag() == kAboutTag && control->getValue() == 0.0f) {
            EXPECT_EQ(frame->getModalView(), box) << "the owner's session is the owner's to end";
            EXPECT_TRUE(frame->endModalViewSession(session));
        }
    };
    // Opens though it was never added to a container, with the box still the modal view.
    ASSERT_TRUE(splash->openSplash());
    EXPECT_EQ(frame->getModalView(), box);
    platform().click(CPoint(100, 30));
    EXPECT_EQ(listener.calls, (Calls{"value 27 = 0"}));
    EXPECT_EQ(frame->getModalView(), nullptr);
}

TEST_F(SplashFixture, WithoutAFrameItDoesNotOpen)
{
    // Never added to the frame, so opening fails.
    EXPECT_FALSE(splash->openSplash());
    EXPECT_FALSE(splash->isOpen());
    splash->closeSplash();
    EXPECT_TRUE(listener.calls.empty()) << "closing what is not open reports nothing";
}

TEST_F(SplashFixture, AListenerThatReleasesTheSplashScreenOnCloseIsSafe)
{
    frame->addView(splash);
    ASSERT_TRUE(splash->openSplash());
    // An extra reference keeps the splash screen alive once the frame drops its own.
    splash->remember();
    frame->removeView(splash); // the test's reference is the only one now
    // The listener releases the last reference inside its own callback, so the splash screen is
    // destroyed while reporting its close. exchange nulls the fixture's pointer in the same step.
    listener.onValueChanged = [&](CControl*) { std::exchange(splash, nullptr)->forget(); };
    platform().click(CPoint(100, 30));
    EXPECT_EQ(splash, nullptr);
    EXPECT_EQ(destroyed, 1) << "the view went with the splash screen";
    EXPECT_EQ(frame->getModalView(), nullptr);
}

TEST_F(SplashFixture, ReleasingAnOpenSplashScreenEndsItsSession)
{
    frame->addView(splash);
    ASSERT_TRUE(splash->openSplash());
    // Removal drops the frame's reference and destroys the still-open splash screen. The pointer
    // is nulled so the fixture does not forget it again.
    frame->removeView(splash);
    splash = nullptr;
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
