/*
 * Exercises the offscreen window platform through FrameFixture: repainting limited to invalidated
 * areas, counting of redraw requests, saving the frame image as a PNG, popups, handle decoding and
 * a frame that outlives its window. Views are solid-colour SolidViews added to the fixture's
 * frame. Results are read back as pixels of the frame or popup image and as the mouse events each
 * view recorded. Popups go through the frame's IPopupPresenter, while the platform side reports
 * the popup's position and image and feeds it clicks.
 */
#include "ViewTestSupport.h"

#include "IPopupPresenter.h"
#include "OffscreenWindowHandle.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using kittest::FrameFixture;
using kittest::kBackground;
using kittest::rgba;
using kittest::SolidView;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

constexpr CColor kBefore(0, 160, 0);
constexpr CColor kAfter(200, 0, 0);
constexpr CColor kPopup(230, 200, 40);

class OffscreenWindowTest : public FrameFixture {};

// Like a window, the offscreen frame paints only what was invalidated.
TEST_F(OffscreenWindowTest, OnlyInvalidatedAreasArePaintedAgain)
{
    SolidView* view = addSolid(CRect(10, 10, 50, 50), kBefore);
    SolidView* other = addSolid(CRect(100, 10, 150, 50), kBefore);
    PngOnFailure dump(image());
    ASSERT_TRUE(colourNear(at(20, 20), rgba(kBefore), 0));
    const int otherDraws = other->draws;

    // Changing the colour alone must not repaint: the pixel keeps the old colour until invalid()
    // marks the view's area dirty.
    view->setColour(kAfter);
    EXPECT_TRUE(colourNear(at(20, 20), rgba(kBefore), 0)) << "changed, but not invalidated";
    view->invalid();
    EXPECT_TRUE(colourNear(at(20, 20), rgba(kAfter), 0));
    EXPECT_EQ(other->draws, otherDraws) << "a view outside the dirty area is not drawn again";

    view->setVisible(false);
    // Hiding the view repaints its area without it, uncovering the background.
    EXPECT_TRUE(colourNear(at(20, 20), kBackground, 0));
}

TEST_F(OffscreenWindowTest, CountsRedrawRequestsSoThatRedundantOnesShow)
{
    SolidView* view = addSolid(CRect(10, 10, 50, 50), kBefore);
    // Counting from zero: the first hide asks for one redraw. A second hide and an invalid() on a
    // hidden view ask for none, and showing the view again asks for one more.
    platform().resetInvalidationCount();
    view->setVisible(false);
    EXPECT_EQ(platform().getInvalidationCount(), 1u);
    view->setVisible(false);
    view->invalid(); // a hidden view asks for nothing
    EXPECT_EQ(platform().getInvalidationCount(), 1u);
    view->setVisible(true);
    EXPECT_EQ(platform().getInvalidationCount(), 2u);
}

TEST_F(OffscreenWindowTest, SavesTheImageAsAPng)
{
    addSolid(CRect(10, 10, 50, 50), kAfter);
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "frame.png";
    ASSERT_TRUE(platform().savePng(file));
    cairo_surface_t* read = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    // The saved PNG has width 200 and the view's colour at (20, 20), inside its rect (10, 10, 50,
    // 50).
    EXPECT_EQ(cairo_image_surface_get_width(read), 200);
    EXPECT_TRUE(colourNear(pixelprobe::pixelAt(read, 20, 20), rgba(kAfter), 0));
    cairo_surface_destroy(read);
}

class PopupFixture : public FrameFixture {
protected:
    // A view filling (0, 0, 200, 100) under the popup to catch stray clicks, and a 40 x 30 content
    // view. The fixture holds one reference to the content and forgets it on destruction.
    PopupFixture()
    {
        below = addSolid(CRect(0, 0, 200, 100), kBefore);
        content = new SolidView(CRect(0, 0, 40, 30), kPopup);
    }
    ~PopupFixture() override { content->forget(); }

    mivokit::IPopupPresenter& presenter() { return *frame->getPopupPresenter(); }

    SolidView* below;
    SolidView* content;
    int dismissed = 0;
};

TEST_F(PopupFixture, APopupShowsItsViewAndTakesClicksInItsOwnImage)
{
    ASSERT_TRUE(presenter().openPopup(content, CPoint(50, 20), 2.0, [this] { ++dismissed; }));
    EXPECT_FALSE(presenter().openPopup(content, CPoint(0, 0), 1.0, nullptr)) << "one popup at a time";
    EXPECT_EQ(presenter().getPopupContent(), content);
    EXPECT_EQ(platform().getPopupTopLeft(), CPoint(100, 40)) << "kit pixels times the zoom";
    cairo_surface_t* popup = platform().getPopupImage();
    ASSERT_NE(popup, nullptr);
    // With zoom 2 the 40 x 30 content gives an 80-pixel-wide popup image, and (70, 50) lies inside
    // it in the content colour.
    EXPECT_EQ(cairo_image_surface_get_width(popup), 80);
    EXPECT_TRUE(colourNear(pixelprobe::pixelAt(popup, 70, 50), rgba(kPopup), 0));

    // Popup clicks are in popup image pixels: (20, 10) divided by the zoom of 2 reaches the
    // content at (10, 5).
    platform().popupClick(CPoint(20, 10));
    ASSERT_EQ(content->downs.size(), 1u);
    EXPECT_EQ(content->downs[0], CPoint(10, 5)) << "in the content's coordinates";
    EXPECT_TRUE(below->downs.empty());

    presenter().closePopup(); // as a menu closes itself after a choice
    EXPECT_FALSE(platform().isPopupOpen());
    // Closing from code does not call the dismissal callback, and the popup gives its reference
    // back, leaving the fixture's single one.
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(content->getReferenceCount(), 1);
}

TEST_F(PopupFixture, AClickOutsideThePopupClosesItAndReachesNothingElse)
{
    ASSERT_TRUE(presenter().openPopup(content, CPoint(50, 20), 1.0, [this] { ++dismissed; }));
    // A click outside dismisses the popup once, and neither its press nor its release reaches the
    // view below.
    platform().click(CPoint(10, 10));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_TRUE(below->downs.empty());
    EXPECT_TRUE(below->ups.empty());
    platform().click(CPoint(10, 10));
    EXPECT_EQ(below->downs.size(), 1u) << "with the popup closed, clicks reach the frame again";
}

// Input into the popup and its dismissal are events of the frame: what is deferred during them
// runs when they have been handled, not inside the handler.
TEST_F(PopupFixture, WhatIsDeferredInsideThePopupOrItsDismissalRunsAfterTheEvent)
{
    int runs = 0;
    int runsSeenInHandler = -1;
    // Defers an increment of runs and records runs as seen inside the handler. A value below the
    // later total shows the deferred work had not yet run.
    const auto deferFromHandler = [&] {
        frame->doAfterEventProcessing([&runs] { ++runs; });
        runsSeenInHandler = runs;
    };
    auto* deferring = new SolidView(CRect(0, 0, 40, 30), kPopup);
    deferring->downResult = mivokit::kMouseEventHandled;
    ASSERT_TRUE(presenter().openPopup(deferring, CPoint(50, 20), 1.0, deferFromHandler));
    // The test forgets its reference right after opening, leaving the view to the popup.
    deferring->forget();
    platform().click(CPoint(10, 10)); // outside: dismissed
    // Dismissed by the outside click: inside the callback runs was still 0, and it became 1 only
    // after the event.
    EXPECT_EQ(runsSeenInHandler, 0);
    EXPECT_EQ(runs, 1);

    // A content whose press handler defers an action.
    class DeferringContent : public SolidView {
    public:
        DeferringContent(const std::function<void()>& onPress) : SolidView(CRect(0, 0, 40, 30), kPopup), onPress_(onPress) {}
        mivokit::MouseEventResult onMouseDown(const CPoint& where, const mivokit::CButtonState& buttons) override
        {
            onPress_();
            return SolidView::onMouseDown(where, buttons);
        }

    private:
        std::function<void()> onPress_;
    };
    auto* pressed = new DeferringContent(deferFromHandler);
    ASSERT_TRUE(presenter().openPopup(pressed, CPoint(50, 20), 1.0, nullptr));
    pressed->forget();
    runsSeenInHandler = -1;
    platform().popupMouseDown(CPoint(5, 5));
    // Inside the press handler only the first deferred action had run; the second runs after the
    // event, giving 2.
    EXPECT_EQ(runsSeenInHandler, 1);
    EXPECT_EQ(runs, 2);
    presenter().closePopup();
}

TEST_F(PopupFixture, RefusesContentThatIsInAContainerOrAZoomThatIsNoScale)
{
    // Refused: a view already in the frame, a zoom of 0 and a null content; none of them leaves a
    // popup open.
    EXPECT_FALSE(presenter().openPopup(below, CPoint(0, 0), 1.0, nullptr));
    EXPECT_FALSE(presenter().openPopup(content, CPoint(0, 0), 0.0, nullptr));
    EXPECT_FALSE(presenter().openPopup(nullptr, CPoint(0, 0), 1.0, nullptr));
    EXPECT_FALSE(platform().isPopupOpen());
}

TEST(OffscreenWindowHandle, OnlyAnOffscreenWindowsHandleDecodesToAWindow)
{
    mivokit::OffscreenWindow window;
    // Only a handle made by an offscreen window decodes back to it. Null, an integer cast to a
    // pointer and the address of an int all decode to nullptr.
    EXPECT_EQ(mivokit::decodeOffscreenWindowHandle(window.getHandle()), &window);
    EXPECT_EQ(mivokit::decodeOffscreenWindowHandle(nullptr), nullptr);
    EXPECT_EQ(mivokit::decodeOffscreenWindowHandle(reinterpret_cast<void*>(std::uintptr_t{0x1c00003})), nullptr);
    int notAWindow = 0;
    EXPECT_EQ(mivokit::decodeOffscreenWindowHandle(&notAWindow), nullptr);
}

TEST(OffscreenWindow, AFrameOutlivingItsWindowLosesTheClockButStaysUsable)
{
    auto* frame = new mivokit::CFrame(CRect(0, 0, 50, 50));
    {
        mivokit::OffscreenWindow window;
        // The window is destroyed at the end of this block while the frame is still open on it.
        ASSERT_TRUE(frame->open(window.getHandle()));
    }
    // Afterwards the frame has no ticks and no timer service and cannot post keys to a parent, yet
    // it can still take views and be released.
    EXPECT_EQ(frame->getTicks(), 0u);
    EXPECT_EQ(frame->getTimerService(), nullptr);
    EXPECT_FALSE(frame->getPlatformFrame()->postKeyToParent({}));
    frame->addView(new SolidView(CRect(0, 0, 10, 10), kAfter));
    frame->forget();
}

} // namespace
