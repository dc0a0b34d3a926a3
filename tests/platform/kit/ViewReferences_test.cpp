#include "ViewTestSupport.h"

#include <gtest/gtest.h>

using kittest::FrameFixture;
using kittest::SolidView;
using mivokit::CColor;
using mivokit::CRect;
using mivokit::CViewContainer;
using mivokit::forgetCompletely;

namespace {

constexpr CColor kRed(200, 0, 0);

// Views that count their destruction; ASan catches a view deleted twice or used after deletion,
// LeakSanitizer one never deleted.
class ViewReferences : public FrameFixture {
protected:
    SolidView* makeView(const CRect& size = CRect(0, 0, 10, 10)) { return new SolidView(size, kRed, &destroyed); }
    int destroyed = 0;
};

TEST_F(ViewReferences, ForgettingDownToZeroDeletesTheView)
{
    SolidView* view = makeView();
    view->remember();
    view->remember();
    view->forget();
    view->forget();
    EXPECT_EQ(destroyed, 0);
    view->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ViewReferences, AContainerTakesOverTheMakersReference)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    SolidView* kept = makeView();
    SolidView* released = makeView();
    panel->addView(kept);
    panel->addView(released);
    EXPECT_EQ(kept->getReferenceCount(), 1);

    EXPECT_TRUE(panel->removeView(released, true));
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(panel->removeView(kept, false));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_FALSE(panel->removeView(kept)) << "no longer a child";
    kept->forget();
    EXPECT_EQ(destroyed, 2);
    panel->forget();
}

// The registry of controls and the container share the one reference a control is made with; the
// registry's forced release must not leave the container with a dangling child.
TEST_F(ViewReferences, AForcedReleaseRemovesTheViewFromItsContainerFirst)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(panel);
    SolidView* control = makeView();
    SolidView* neighbour = makeView(CRect(20, 0, 30, 10));
    panel->addView(control);
    panel->addView(neighbour);
    control->remember(); // another holder, as a view that remembers a control it shows

    forgetCompletely(control);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(panel->getNbViews(), 1u);
    EXPECT_EQ(panel->getView(0), neighbour);
    frame->removeView(panel, true); // deletes the panel and the neighbour, and only those
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ViewReferences, AViewDeletedWhileInAContainerLeavesIt)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(panel);
    SolidView* view = makeView();
    panel->addView(view);
    image(); // drawn once, so a dangling child would be drawn again below

    view->forget(); // the last reference, given back by someone other than the container
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(panel->getNbViews(), 0u);
    image();
    platform().click(mivokit::CPoint(5, 5));
}

TEST_F(ViewReferences, AChildHeldElsewhereOutlivesItsContainerWithoutAParent)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    SolidView* view = makeView();
    panel->addView(view);
    view->remember();
    panel->forget();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(view->getParentView(), nullptr);
    EXPECT_EQ(view->getFrame(), nullptr);
    view->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ViewReferences, TheFrameForgetsTheFocusViewWhenItsContainerGoes)
{
    auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(panel);
    SolidView* view = makeView();
    panel->addView(view);
    frame->setFocusView(view);
    ASSERT_EQ(frame->getFocusView(), view);

    forgetCompletely(panel);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(platform().keyDown({0, mivokit::VKEY_ESCAPE, 0}), mivokit::kKeyNotHandled);
}

TEST_F(ViewReferences, ReleasingTheFrameReleasesItsViews)
{
    auto* other = new mivokit::CFrame(CRect(0, 0, 50, 50));
    auto* panel = new CViewContainer(CRect(0, 0, 50, 50));
    other->addView(panel);
    panel->addView(makeView());
    SolidView* modal = makeView();
    EXPECT_NE(other->beginModalViewSession(modal), 0u);
    other->forget();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(modal->getParentView(), nullptr);
    modal->forget(); // the maker's own reference
    EXPECT_EQ(destroyed, 2);
}

} // namespace
