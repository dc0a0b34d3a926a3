// A kit frame's X window from opening to closing: nothing left behind, a lost connection or a
// parent destroyed from outside closes the frame while the process goes on, and a redraw asked for
// on another thread waits for the GUI thread's pump.

#include "TwoConnectionFixture.h"

#include "CDrawContext.h"
#include "CView.h"
#include "NamedCase.h"
#include "XcbConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using guidemo::DemoEditor;
using guidemo::DemoHost;
using guitest::TwoConnections;
using mivokit::CColor;
using mivokit::CRect;

namespace {

// A window the server no longer knows counts as having no children, because childrenOf gives
// nothing then.
std::size_t childCount(mivokit::XcbConnection& connection, xcb_window_t window)
{
    return guitest::childrenOf(connection.get(), window).value_or(std::vector<xcb_window_t>{}).size();
}

struct ParentCase : mivotest::NamedCase {
    // True opens the frame with no parent, as a child of the root; false opens it inside the
    // host's editor window.
    bool topLevel;
};

class OpenAndClose : public TwoConnections, public testing::WithParamInterface<ParentCase> {};

TEST_P(OpenAndClose, TwiceLeavesNoWindowBehind)
{
    // The fixture's open editor is closed first, so the baseline count is taken without its frame.
    editor.close();
    mivokit::XcbConnection& observer = host.getConnection();
    const xcb_window_t parent = GetParam().topLevel ? observer.getRoot() : host.getEditorWindow();
    settle();
    const std::size_t before = childCount(observer, parent);
    // Two rounds check that reopening after a close behaves the same: with before = 3 the parent
    // has 4 children while open and 3 after each close.
    for (int round = 0; round < 2; ++round) {
        // XCB_WINDOW_NONE asks for a top-level frame; otherwise the host's editor window is the
        // parent.
        ASSERT_TRUE(editor.open(GetParam().topLevel ? xcb_window_t{XCB_WINDOW_NONE} : parent));
        ASSERT_TRUE(pumpUntil([&] { return frame().hasBeenShown(); }));
        settle();
        const auto children = guitest::childrenOf(observer.get(), parent);
        ASSERT_TRUE(children);
        EXPECT_EQ(children->size(), before + 1) << "round " << round;
        // childrenOf lists bottom first, so back() is the topmost child.
        EXPECT_EQ(children->back(), frame().getWindow()) << "the frame's window, on top";
        editor.close();
        settle();
        EXPECT_EQ(childCount(observer, parent), before) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OpenAndClose,
                         testing::Values(ParentCase{{"InsideTheHostsWindow"}, false}, ParentCase{{"TopLevel"}, true}),
                         mivotest::CaseName());

TEST_F(TwoConnections, ALostConnectionClosesTheFrameAndTheHostGoesOn)
{
    // The server drops the editor's connection, as when it goes away for that client alone.
    xcb_kill_client(host.getConnection().get(), frame().getWindow());
    host.getConnection().flush();
    EXPECT_TRUE(pumpUntil([&] { return !editor.getFrame().isOpen(); }));

    EXPECT_TRUE(host.getConnection().sync()) << "the host's own connection is untouched";
    // The server destroyed the killed client's windows, so nothing is left inside the editor
    // window.
    EXPECT_EQ(childCount(host.getConnection(), host.getEditorWindow()), 0u);
    // The views stay in the closed frame, so the reopen below can draw them again.
    EXPECT_TRUE(editor.getFrame().isChild(&editor.getSlider())) << "the frame keeps its views";

    // The editor opens again on a fresh connection and draws.
    ASSERT_TRUE(editor.open(host.getEditorWindow()));
    ASSERT_TRUE(pumpUntil([&] { return frame().hasBeenShown(); }));
    const mivokit::CairoSurfacePtr shot = image(host.getMainWindow());
    ASSERT_NE(shot, nullptr);
    // One pixel just below the host's strip must match the editor background exactly, showing the
    // reopened frame drew.
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), 300, DemoHost::kStripHeight + 5, guitest::rgba(DemoEditor::kBackground), 0));
}

TEST_F(TwoConnections, AParentDestroyedFromOutsideClosesTheFrame)
{
    // X destroys a window's subwindows with it, so the frame's window goes too.
    xcb_destroy_window(host.getConnection().get(), host.getEditorWindow());
    host.getConnection().flush();
    EXPECT_TRUE(pumpUntil([&] { return !editor.getFrame().isOpen(); }));
    // Closing a frame that already closed itself must be harmless.
    editor.close(); // as a host's effEditClose after it: nothing left to do
    EXPECT_TRUE(host.getConnection().sync());
}

TEST_F(TwoConnections, AWindowThatIsNoWindowIsRefused)
{
    editor.close();
    // An id that names no window makes open fail and leaves the frame closed.
    EXPECT_FALSE(editor.open(0x1fffffff));
    EXPECT_FALSE(editor.getFrame().isOpen());
}

TEST(XcbPlatformFrame, NoServerRefusesTheFrame)
{
    auto* frame = new mivokit::CFrame(CRect(0, 0, 10, 10));
    // With a display that has no server behind it, create must return null rather than a platform
    // frame.
    EXPECT_EQ(mivokit::XcbPlatformFrame::create(*frame, CRect(0, 0, 10, 10), XCB_WINDOW_NONE, "unix:65000"), nullptr);
    frame->forget();
}

// Fills itself with a colour another thread may change.
class ColourView final : public mivokit::CView {
public:
    explicit ColourView(const CRect& size) : CView(size) {}
    void draw(mivokit::CDrawContext& context) override
    {
        context.setFillColor(blue.load() ? CColor(0, 0, 200) : CColor(200, 0, 0));
        context.drawRect(getViewSize(), mivokit::DrawStyle::Filled);
        // Clearing the dirty flag here keeps the frame from drawing the view again.
        setDirty(false);
    }
    // Atomic because the worker thread writes it while the GUI thread reads it in draw.
    std::atomic<bool> blue{false};
};

TEST_F(TwoConnections, ARedrawAskedForOnAnotherThreadWaitsForThePump)
{
    // The view spans x 250 to 350 and y 70 to 110, so the probe at (300, strip + 90) falls inside
    // it at y 90.
    auto* view = new ColourView(CRect(250, 70, 350, 110));
    editor.getFrame().addView(view);
    const int x = 300;
    const int y = DemoHost::kStripHeight + 90;
    mivokit::CairoSurfacePtr shot = image(host.getMainWindow());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, y, {200, 0, 0, 255}, 0));

    mivokit::XcbPlatformFrame* platform = &frame();
    // The worker only flips the colour and invalidates the view's rectangle, both off the GUI
    // thread.
    std::thread worker([view, platform] {
        view->blue = true;
        platform->invalidRect(CRect(250, 70, 350, 110));
    });
    worker.join();
    // The sync makes sure every request already sent has reached the server before the picture is
    // taken.
    host.getConnection().sync();
    shot = guitest::screenshot(host.getMainWindow()); // before any pump
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, y, {200, 0, 0, 255}, 0)) << "nothing was drawn off the GUI thread";

    // One pump on the GUI thread carries out the pending invalidation, and the view now draws
    // blue.
    editor.getFrame().pump();
    shot = image(host.getMainWindow());
    ASSERT_NE(shot, nullptr);
    const pixelprobe::PngOnFailure keep(shot.get());
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x, y, {0, 0, 200, 255}, 0));
}

} // namespace
