/*
 * Tests how the view tree places views, draws them and routes input, by drawing SolidViews into
 * the fixture's frame and reading back both pixels and the presses each view records. Order among
 * siblings is drawing order: a later child is drawn over an earlier one and gets a click in their
 * overlap first, and addView with a second view inserts the new view before that one. Points are
 * converted into each parent's coordinates on the way down, a view that takes a press keeps
 * getting that press's moves and release, and drawing is clipped to each view's rectangle and to
 * its container's. Parameterised suites vary the upper view's flags and a container's background.
 */
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::FrameFixture;
using kittest::kBackground;
using kittest::rgba;
using kittest::SolidView;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CView;
using mivokit::CViewContainer;
using mivokit::MouseEventResult;
using pixelprobe::colourNear;
using pixelprobe::inkBox;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

constexpr CColor kMenu(40, 90, 200);
constexpr CColor kLabel(230, 200, 40);
constexpr CColor kLower(0, 160, 0);
constexpr CColor kUpper(200, 0, 0);

class ViewTree : public FrameFixture {};

// An option menu with a text label laid over it: the label is added first and the menu inserted
// before it, so the label is drawn over the menu and takes clicks in the overlap first.
TEST_F(ViewTree, AViewInsertedBeforeAnotherIsDrawnUnderIt)
{
    // A transparent panel draws no background, so only the two views colour its area.
    auto* panel = new CViewContainer(CRect(10, 10, 190, 90));
    panel->setTransparency(true);
    ASSERT_TRUE(frame->addView(panel));
    // In panel coordinates; in the frame the label covers (30, 20) to (90, 40).
    SolidView* label = addSolid(CRect(20, 10, 80, 30), kLabel, panel);
    // In the frame the menu covers (20, 15) to (120, 45), which contains the label's whole
    // rectangle.
    auto* menu = new SolidView(CRect(10, 5, 110, 35), kMenu);
    // The second argument puts the menu before the label, at index 0.
    ASSERT_TRUE(panel->addView(menu, label));
    PngOnFailure dump(image());

    EXPECT_EQ(panel->getView(0), menu);
    EXPECT_EQ(panel->getView(1), label);
    // Panel at (10, 10): the overlap (30..90, 20..40) shows the label, the rest of the menu itself.
    EXPECT_TRUE(colourNear(at(60, 30), rgba(kLabel), 0));
    // (25, 18) lies inside the menu but left of the label, which starts at x 30; (100, 30) lies
    // right of the label, which ends at x 90.
    EXPECT_TRUE(colourNear(at(25, 18), rgba(kMenu), 0));
    EXPECT_TRUE(colourNear(at(100, 30), rgba(kMenu), 0));
    EXPECT_TRUE(colourNear(at(5, 5), kBackground, 0));

    // The label lies on top and handles the press, so the press never reaches the menu.
    platform().click(CPoint(60, 30));
    EXPECT_EQ(label->downs.size(), 1u);
    EXPECT_TRUE(menu->downs.empty());
}

TEST_F(ViewTree, InsertingBeforeAViewThatIsNotAChildIsRefusedAndLeavesTheViewToTheCaller)
{
    auto* stranger = new SolidView(CRect(0, 0, 10, 10), kLabel);
    auto* view = new SolidView(CRect(0, 0, 10, 10), kMenu);
    // The stranger is not a child of the frame, so the insert is refused and both views keep only
    // their maker's reference, which the test gives back.
    EXPECT_FALSE(frame->addView(view, stranger));
    EXPECT_EQ(view->getParentView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 0u);
    view->forget();
    stranger->forget();
}

TEST_F(ViewTree, AViewInAContainerCannotBeAddedToAnother)
{
    auto* first = new CViewContainer(CRect(0, 0, 50, 50));
    auto* second = new CViewContainer(CRect(50, 0, 100, 50));
    frame->addView(first);
    frame->addView(second);
    SolidView* view = addSolid(CRect(0, 0, 10, 10), kLabel, first);
    EXPECT_FALSE(second->addView(view));
    // Adds that would make a cycle are refused, as is adding a view that already has a parent.
    EXPECT_FALSE(first->addView(first)) << "a container inside itself";
    EXPECT_FALSE(first->addView(frame)) << "a container that holds it";
    EXPECT_EQ(view->getParentView(), first);
}

// Each case gives the upper view's flags and press answer, the colour expected at the centre, and
// the press count each view should get.
struct StackCase {
    std::string name;
    bool visible;
    bool mouseEnabled;
    float alpha;
    MouseEventResult upperAnswer;
    Rgba expectedColour;
    int expectedUpperDowns;
    int expectedLowerDowns;
};

class ViewStack : public FrameFixture, public testing::WithParamInterface<StackCase> {};

// A small view over a larger one; the upper one's flags decide what is seen at its centre and which
// of the two takes a click there.
TEST_P(ViewStack, TheUpperViewsStateDecidesWhatDrawsAndWhatTakesClicks)
{
    const StackCase& c = GetParam();
    SolidView* lower = addSolid(CRect(10, 10, 190, 90), kLower);
    SolidView* upper = addSolid(CRect(50, 30, 150, 70), kUpper);
    upper->setVisible(c.visible);
    upper->setMouseEnabled(c.mouseEnabled);
    upper->setAlphaValue(c.alpha);
    upper->downResult = c.upperAnswer;
    PngOnFailure dump(image());

    // A tolerance of 1 allows for rounding in the half-alpha blend: 0.5 × 200 = 100 red and 0.5 ×
    // 160 = 80 green.
    EXPECT_TRUE(colourNear(at(100, 50), c.expectedColour, 1));
    EXPECT_TRUE(colourNear(at(20, 20), rgba(kLower), 0));
    platform().click(CPoint(100, 50));
    EXPECT_EQ(static_cast<int>(upper->downs.size()), c.expectedUpperDowns);
    EXPECT_EQ(static_cast<int>(lower->downs.size()), c.expectedLowerDowns);
    // The release goes to the view that took the press, and to no other.
    EXPECT_EQ(upper->ups.size() + lower->ups.size(), 1u);
}

// Hidden, mouse-disabled and fully transparent upper views let the click through to the lower
// view, but a mouse-disabled one is still drawn; an upper view that answers anything but handled
// gets the press and then passes it on.
INSTANTIATE_TEST_SUITE_P(
    ViewTree, ViewStack,
    testing::Values(
        StackCase{"VisibleAndEnabled", true, true, 1.0f, mivokit::kMouseEventHandled, rgba(kUpper), 1, 0},
        StackCase{"Hidden", false, true, 1.0f, mivokit::kMouseEventHandled, rgba(kLower), 0, 1},
        StackCase{"MouseDisabled", true, false, 1.0f, mivokit::kMouseEventHandled, rgba(kUpper), 0, 1},
        StackCase{"AlphaZero", true, true, 0.0f, mivokit::kMouseEventHandled, rgba(kLower), 0, 1},
        // Half of (200, 0, 0) over (0, 160, 0).
        StackCase{"HalfAlpha", true, true, 0.5f, mivokit::kMouseEventHandled, Rgba{100, 80, 0, 255}, 1, 0},
        // A view that does not handle the press passes it to the one under it.
        StackCase{"UpperDoesNotHandle", true, true, 1.0f, mivokit::kMouseEventNotHandled, rgba(kUpper), 1, 1},
        StackCase{"UpperNotImplemented", true, true, 1.0f, mivokit::kMouseEventNotImplemented, rgba(kUpper), 1, 1}),
    [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST_F(ViewTree, APressHandledWithoutMovesOrReleaseGetsNeither)
{
    SolidView* view = addSolid(CRect(10, 10, 60, 60), kUpper);
    view->downResult = mivokit::kMouseDownHandledNoMoveOrUp;
    platform().mouseDown(CPoint(20, 20));
    platform().mouseMoved(CPoint(30, 30), mivokit::kLButton);
    platform().mouseUp(CPoint(30, 30));
    EXPECT_EQ(view->downs.size(), 1u);
    EXPECT_TRUE(view->ups.empty());
    EXPECT_EQ(view->moves.size(), 1u) << "the move reaches it only as a pointer passing over it";
}

// Points reach a view in its parent's coordinates, and the view that took a press gets the moves
// and the release of that press wherever the pointer goes.
TEST_F(ViewTree, AViewGetsPointsInItsParentsCoordinatesAndKeepsThePressUntilRelease)
{
    // The outer container sits at (20, 10) in the frame and the inner one at (10, 10) within it,
    // so view's point (0, 0) is frame (35, 25) and the total offset is (30, 20).
    auto* outer = new CViewContainer(CRect(20, 10, 180, 90));
    frame->addView(outer);
    auto* inner = new CViewContainer(CRect(10, 10, 150, 70));
    outer->addView(inner);
    SolidView* view = addSolid(CRect(5, 5, 45, 25), kUpper, inner);
    SolidView* other = addSolid(CRect(0, 50, 160, 80), kLower, outer);

    platform().mouseDown(CPoint(40, 30));                   // (40-20-10, 30-10-10) in the inner container
    platform().mouseMoved(CPoint(150, 75), mivokit::kLButton); // over `other`, far outside `view`
    platform().mouseUp(CPoint(150, 75));
    ASSERT_EQ(view->downs.size(), 1u);
    EXPECT_EQ(view->downs[0], CPoint(10, 10));
    ASSERT_EQ(view->moves.size(), 1u);
    // The move is (150 - 30, 75 - 20) and goes to the pressed view even though the pointer is over
    // other.
    EXPECT_EQ(view->moves[0], CPoint(120, 55));
    ASSERT_EQ(view->ups.size(), 1u);
    EXPECT_TRUE(other->downs.empty());
    EXPECT_TRUE(other->moves.empty());
    // localToFrame adds the offset (30, 20) and frameToLocal subtracts it again.
    EXPECT_EQ(view->localToFrame(CPoint(10, 10)), CPoint(40, 30));
    EXPECT_EQ(view->frameToLocal(CPoint(40, 30)), CPoint(10, 10));
}

TEST_F(ViewTree, HitTestingFindsTheTopmostVisibleViewAtAnyDepth)
{
    auto* panel = new CViewContainer(CRect(10, 10, 110, 90));
    frame->addView(panel);
    SolidView* under = addSolid(CRect(0, 0, 100, 80), kLower, panel);
    SolidView* over = addSolid(CRect(20, 20, 60, 60), kUpper, panel);
    // In frame terms under covers (10, 10) to (110, 90), over covers (30, 30) to (70, 70), and
    // hidden covers (40, 40) to (60, 60), which includes the test point (45, 45).
    SolidView* hidden = addSolid(CRect(30, 30, 50, 50), kLabel, panel);
    hidden->setVisible(false);

    // Without the deep flag, only the frame's direct child is returned.
    EXPECT_EQ(frame->getViewAt(CPoint(45, 45)), panel);
    EXPECT_EQ(frame->getViewAt(CPoint(45, 45), true), over);
    EXPECT_EQ(frame->getViewAt(CPoint(15, 15), true), under);
    over->setMouseEnabled(false);
    // The third argument skips views that are not mouse-enabled, so the search falls through to
    // the view below.
    EXPECT_EQ(frame->getViewAt(CPoint(45, 45), true, true), under);
    EXPECT_EQ(frame->getViewAt(CPoint(150, 50), true), nullptr);
    EXPECT_TRUE(frame->isChild(over, true));
    // over is the frame's grandchild, so it counts as a child only in the deep search.
    EXPECT_FALSE(frame->isChild(over, false));
}

// Draws a rectangle reaching 10 pixels beyond its own on every side.
class SprawlingView : public CView {
public:
    using CView::CView;
    void draw(mivokit::CDrawContext& context) override
    {
        context.setFillColor(kUpper);
        // A negative inset grows the rectangle by 10 on each side.
        context.drawRect(CRect(getViewSize()).inset(-10, -10), mivokit::DrawStyle::Filled);
    }
};

TEST_F(ViewTree, ChildrenAreDrawnClippedToTheirRectAndTheirContainer)
{
    auto* panel = new CViewContainer(CRect(50, 20, 150, 80));
    panel->setBackgroundColor(kLower);
    frame->addView(panel);
    // The view draws (60, 30) to (100, 70) in the frame but is clipped to its own rectangle.
    panel->addView(new SprawlingView(CRect(20, 20, 40, 40))); // frame (70, 40)-(90, 60)
    // In the frame this view covers (130, 60) to (170, 100), but the panel ends at (150, 80).
    SolidView* corner = addSolid(CRect(80, 40, 120, 80), kLabel, panel); // reaches out of the panel
    PngOnFailure dump(image());

    // Finds the box of all pixels that differ from the panel colour; it equals the sprawling
    // view's own rectangle, so the 10 pixels it draws beyond that rectangle do not show.
    EXPECT_EQ(inkBox(image(), PixelRect{60, 30, 100, 70}, rgba(kLower)), (PixelRect{70, 40, 90, 60}));
    // Outside the panel nothing differs from the background, so the corner view does not spill
    // past x 150 or y 80.
    EXPECT_EQ(inkBox(image(), PixelRect{110, 50, 200, 100}, kBackground),
              (PixelRect{110, 50, 150, 80})) << "the panel, with the corner view clipped to it";
    // (140, 70) lies in the part of the corner view that stays inside the panel.
    EXPECT_TRUE(colourNear(at(140, 70), rgba(kLabel), 0));
    EXPECT_EQ(corner->getParentView(), panel);
}

struct BackgroundCase {
    std::string name;
    bool transparent;
    CColor colour;
    Rgba expected;
};

class ContainerBackground : public FrameFixture, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(ContainerBackground, AnOpaqueContainerFillsItsColourOverWhatLiesBelow)
{
    // A full-frame view under the overlay, so that blending and transparency have something to
    // show through.
    addSolid(CRect(0, 0, 200, 100), kLower);
    auto* overlay = new CViewContainer(CRect(20, 20, 180, 80));
    overlay->setTransparency(GetParam().transparent);
    overlay->setBackgroundColor(GetParam().colour);
    frame->addView(overlay);
    PngOnFailure dump(image());
    EXPECT_TRUE(colourNear(at(100, 50), GetParam().expected, 1));
    EXPECT_TRUE(colourNear(at(10, 10), rgba(kLower), 0));
}

// For TranslucentGrey the weight is 220/255 ≈ 0.863: red 150 × 0.863 ≈ 129, green 150 × 0.863 +
// 160 × 0.137 ≈ 151, blue ≈ 129.
INSTANTIATE_TEST_SUITE_P(
    ViewTree, ContainerBackground,
    testing::Values(BackgroundCase{"Opaque", false, CColor(0, 0, 0, 255), Rgba{0, 0, 0, 255}},
                    BackgroundCase{"Transparent", true, CColor(0, 0, 0, 255), rgba(kLower)},
                    // The rate overlay's grey: 220/255 of (150, 150, 150) over (0, 160, 0).
                    BackgroundCase{"TranslucentGrey", false, CColor(150, 150, 150, 220), Rgba{129, 151, 129, 255}}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

TEST_F(ViewTree, ACopyKeepsTheLookButNotThePlaceInTheTree)
{
    auto* panel = new CViewContainer(CRect(10, 10, 100, 60));
    panel->setBackgroundColor(kMenu);
    panel->setAlphaValue(0.5f);
    frame->addView(panel);
    auto* child = new CView(CRect(1, 2, 3, 4));
    child->setMouseEnabled(false);
    panel->addView(child);

    // The copy is not in the tree and starts with a reference count of one; its child is a new
    // view whose parent is the copy, so the original child stays with the original panel.
    CView* copy = panel->newCopy();
    ASSERT_NE(copy, nullptr);
    auto* copiedPanel = copy->asViewContainer();
    ASSERT_NE(copiedPanel, nullptr);
    EXPECT_EQ(copy->getParentView(), nullptr);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getViewSize(), panel->getViewSize());
    EXPECT_EQ(copy->getAlphaValue(), 0.5f);
    EXPECT_EQ(copiedPanel->getBackgroundColor(), kMenu);
    ASSERT_EQ(copiedPanel->getNbViews(), 1u);
    CView* copiedChild = copiedPanel->getView(0);
    // The child is copied, not shared between the two panels.
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_FALSE(copiedChild->getMouseEnabled());
    EXPECT_EQ(copiedChild->getParentView(), copiedPanel);
    copy->forget();
}

TEST_F(ViewTree, AlphaValuesAreClampedAndNaNIsIgnored)
{
    SolidView* view = addSolid(CRect(0, 0, 10, 10), kUpper);
    // Values above 1 are clamped to 1 and values below 0 are clamped to 0.
    view->setAlphaValue(2.0f);
    EXPECT_EQ(view->getAlphaValue(), 1.0f);
    view->setAlphaValue(-1.0f);
    EXPECT_EQ(view->getAlphaValue(), 0.0f);
    // An alpha of 0 leaves the view not visible, which matches the AlphaZero case where clicks
    // pass through it.
    EXPECT_FALSE(view->isVisible());
    // NaN leaves the previous value of 0 unchanged.
    view->setAlphaValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(view->getAlphaValue(), 0.0f);
}

} // namespace
